#include "TestEdids.h"

#include <sim/Edid.h>

#include <algorithm>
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
    return edidHexOf(edidBytes(name));
}

void renameEdid(std::vector<unsigned char>& edid, const std::string& name)
{
    for (size_t descriptor = 54; descriptor + 18 <= 126 && descriptor + 18 <= edid.size(); descriptor += 18) {
        if (edid[descriptor] == 0 && edid[descriptor + 1] == 0 && edid[descriptor + 3] == 0xFC) {
            std::string text = name.substr(0, 13);
            if (text.size() < 13)
                text += '\n';
            text.resize(13, ' ');
            std::copy(text.begin(), text.end(), edid.begin() + static_cast<long>(descriptor) + 5);
            return;
        }
    }
    throw std::runtime_error("the EDID has no monitor name");
}

void relabelEdid(std::vector<unsigned char>& edid, const std::string& pnpId, unsigned productCode)
{
    if (pnpId.size() != 3)
        throw std::runtime_error("a PnP id has three letters: " + pnpId);
    unsigned packed = 0;
    for (const char letter : pnpId)
        packed = (packed << 5) | static_cast<unsigned>(letter - 'A' + 1);
    edid.at(8) = static_cast<unsigned char>(packed >> 8);
    edid.at(9) = static_cast<unsigned char>(packed & 0xFF);
    edid.at(10) = static_cast<unsigned char>(productCode & 0xFF);
    edid.at(11) = static_cast<unsigned char>(productCode >> 8);
    mendEdidChecksum(edid);
}

void mendEdidChecksum(std::vector<unsigned char>& edid)
{
    unsigned sum = 0;
    for (size_t i = 0; i < 127; ++i)
        sum += edid.at(i);
    edid.at(127) = static_cast<unsigned char>((256 - sum % 256) % 256);
}

std::string edidHexOf(const std::vector<unsigned char>& edid)
{
    return sim::edid::toHex(std::vector<uint8_t>(edid.begin(), edid.end()));
}

} // namespace test
