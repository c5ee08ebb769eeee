/*
 * Reads the manufacturer letters and tagged descriptor texts of an EDID base block and copies them
 * into caller buffers as terminated strings. EdidDescriptorText scans the four display descriptors
 * in order and keeps the first carrying the tag. GetMonitorNameFromEdid uses that scan with the
 * serial-number tag, and GetPnPIdFromEdid joins the letters with the product-code bytes.
 */
#include "EdidText.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kTextDescriptorOffsets[] = {54, 72, 90, 108};
constexpr int kTextDescriptorLength = 13;

} // namespace

std::string EdidManufacturerId(const unsigned char* edid)
{
    const unsigned word = (unsigned(edid[8]) << 8) | edid[9];
    // For example, bytes 0x04 and 0x21 form 0x0421, whose three fields are 1, 1 and 1, giving
    // "AAA".
    return {static_cast<char>(((word >> 10) & 0x1F) + 0x40), static_cast<char>(((word >> 5) & 0x1F) + 0x40),
            static_cast<char>((word & 0x1F) + 0x40)};
}

std::optional<std::string> EdidDescriptorText(const unsigned char* edid, unsigned char tag)
{
    for (int offset : kTextDescriptorOffsets) {
        const unsigned char* descriptor = edid + offset;
        if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[4] != 0 || descriptor[3] != tag)
            continue;
        const char* text = reinterpret_cast<const char*>(descriptor + 5);
        const void* lineFeed = std::memchr(text, '\n', kTextDescriptorLength);
        const size_t length = lineFeed ? static_cast<const char*>(lineFeed) - text : kTextDescriptorLength;
        std::string found(text, length);
        // A descriptor padded with null bytes ends at the first of them.
        found.resize(std::strlen(found.c_str()));
        return found;
    }
    return std::nullopt;
}

int GetPnPIdFromEdid(const unsigned char* edid, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s%02X%02X", EdidManufacturerId(edid).c_str(), unsigned(edid[11]),
                      unsigned(edid[10]));
    return 1;
}

bool GetMonitorNameFromEdid(const unsigned char* edid, char* buffer, int size)
{
    const std::optional<std::string> serial = EdidDescriptorText(edid, kEdidSerialTextTag);
    if (!serial)
        return false;
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", serial->c_str());
    return true;
}
