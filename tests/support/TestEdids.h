#pragma once
// The EDIDs of real monitors kept in tests/data/edid, for machine descriptions of tests and
// benchmarks.
#include <cstdint>
#include <string>
#include <vector>

namespace test {

// tests/data/edid/<name>.bin; throws std::runtime_error when it is missing.
std::vector<unsigned char> edidBytes(const std::string& name);
// The same as hexadecimal, as a machine description's <edid> holds it.
std::string edidHex(const std::string& name);

} // namespace test
