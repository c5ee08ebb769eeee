#pragma once
// The texts the display-information getter derives from a display's 128-byte EDID base block
// (manufacture date, version, video input, preferred timing, size, gamma, chromaticity, serial).
#include <string>

// "Week %02u, %04u" (for "GSM": "Month %02u, %04u") from bytes 16 and 17 (+1990).
std::string EdidManufactureDateText(const unsigned char* edid, const std::string& manufacturerId);
// "%1u.%1u": the EDID version (byte 18) and the given revision.
std::string EdidVersionText(const unsigned char* edid, unsigned revision);
// "Digital " or "Analog " with the analog signal level (byte 20).
std::string EdidVideoInputText(const unsigned char* edid);
// "%ux %u @%2u Hz" of the first detailed timing when byte 24 marks it preferred, else zeros.
std::string EdidPreferredTimingText(const unsigned char* edid);
// "%03d x %03dmm(~%d\") " from the size in centimetres (bytes 21, 22).
std::string EdidScreenSizeText(const unsigned char* edid);
// "%.2f" of the gamma byte 23.
std::string EdidGammaText(const unsigned char* edid);
// The chromaticity of red, green, blue or white (0 to 3): "Rx %.3f - Ry %.3f" and so on.
std::string EdidChromaticityText(const unsigned char* edid, int colour);
// The serial number by the manufacturer's rules ("GSM", "HIQ", "ACR", "ZRV" have their own).
std::string EdidSerialNumberText(const unsigned char* edid, const std::string& manufacturerId);
// One base-34 digit: "0"-"9", then "A"-"Z" without "I" and "O"; empty outside 0 to 33.
std::string Base34Digit(int value);
