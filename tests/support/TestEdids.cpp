#include "TestEdids.h"

#include <sim/Edid.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test {

std::vector<unsigned char> edidBytes(const std::string& name)
{
    std::ifstream file(std::string(MONOVUE_TEST_DATA) + "/edid/" + name + ".bin", std::ios::binary);
    if (!file)
        throw std::runtime_error("missing test EDID " + name);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string edidHex(const std::string& name)
{
    const std::vector<unsigned char> bytes = edidBytes(name);
    return sim::edid::toHex(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

} // namespace test
