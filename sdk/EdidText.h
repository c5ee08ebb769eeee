#pragma once
// Texts the display SDK reads from a 128-byte EDID base block.
#include <optional>
#include <string>

// The EDID's descriptor tags of texts.
inline constexpr unsigned char kEdidSerialTextTag = 0xFF;
inline constexpr unsigned char kEdidMonitorNameTag = 0xFC;

// The three PnP manufacturer letters of EDID bytes 8 and 9 (five bits each, plus 0x40).
std::string EdidManufacturerId(const unsigned char* edid);
// The text of the first of the four display descriptors (bytes 54, 72, 90, 108) with `tag`:
// its 13 text bytes, cut at the first line feed; nothing when no descriptor has the tag.
std::optional<std::string> EdidDescriptorText(const unsigned char* edid, unsigned char tag);

// "%s%02X%02X": the manufacturer letters, then the product code (byte 11, byte 10), cut to
// `size` bytes with its terminator. Answers 1.
int GetPnPIdFromEdid(const unsigned char* edid, char* buffer, int size);
// The serial-number descriptor's text, cut to `size` bytes with its terminator; false when no
// descriptor holds one; true without copying when there is no buffer.
bool GetMonitorNameFromEdid(const unsigned char* edid, char* buffer, int size);
