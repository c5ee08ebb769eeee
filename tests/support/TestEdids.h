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
// Puts `name` (at most 13 characters) into the base block's monitor-name descriptor; throws
// std::runtime_error when the block has none.
void renameEdid(std::vector<unsigned char>& edid, const std::string& name);
// Gives the base block another PnP id (three capitals) and product code, so that the monitor
// reads as another maker's model ("QDV" and 0x5E27 make "QDV5E27"); mends the checksum.
void relabelEdid(std::vector<unsigned char>& edid, const std::string& pnpId, unsigned productCode);
// Sets the base block's checksum after a change.
void mendEdidChecksum(std::vector<unsigned char>& edid);
// Bytes as hexadecimal, as a machine description's <edid> holds them.
std::string edidHexOf(const std::vector<unsigned char>& edid);

} // namespace test
