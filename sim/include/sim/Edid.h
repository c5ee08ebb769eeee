#pragma once
// Reading the few fields of an EDID that the machine itself needs: the identification Windows
// shows for a monitor and the monitor's preferred timing.
#include "sim/DisplayMode.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim::edid {

// EDID bytes written as hexadecimal (blanks and line breaks between bytes allowed). The result
// is one or more whole 128-byte blocks (at most four) that start with the EDID header.
// Throws std::runtime_error otherwise.
std::vector<uint8_t> parseHex(const std::string& text);
std::string toHex(const std::vector<uint8_t>& bytes);

// The three-letter PnP manufacturer code of bytes 8-9 ("DEL").
std::wstring manufacturerCode(const std::vector<uint8_t>& edid);
// The manufacturer's product code, bytes 10-11 (little-endian).
uint16_t productCode(const std::vector<uint8_t>& edid);
// Manufacturer code and product code as Windows names a monitor model ("DEL40EE").
std::wstring modelName(const std::vector<uint8_t>& edid);
// The display product name descriptor (tag 0xFC), without its line feed and padding; empty
// when the EDID has none.
std::wstring productName(const std::vector<uint8_t>& edid);
// The serial number descriptor (tag 0xFF), likewise; empty when the EDID has none.
std::wstring serialNumber(const std::vector<uint8_t>& edid);
// The mode of the first detailed timing descriptor, rounded to whole hertz.
std::optional<DisplayMode> firstDetailedTiming(const std::vector<uint8_t>& edid);

} // namespace sim::edid
