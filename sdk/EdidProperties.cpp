/*
 * Formats fields of an EDID base block as display texts. Each function reads fixed byte offsets
 * straight from the caller's buffer and formats the numbers with a printf-style helper that holds
 * up to 127 characters. The manufacturer id switches between the week and month wording of the
 * date and selects one of several serial-number formats. Otherwise a serial number comes from the
 * last serial-text descriptor, or from the four raw serial bytes in hex. Nothing is checked, and
 * the descriptor scan reads up to byte 125, so the buffer must hold the whole base block.
 */
#include "EdidProperties.h"

#include "EdidText.h"
#include "SdkText.h"

#include <windows.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace {

// These are the start offsets of the four 18-byte display descriptors. A text descriptor keeps up
// to 13 characters from its byte 5 onwards.
constexpr int kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr int kDescriptorTextLength = 13;

std::string format(const char* pattern, ...)
{
    // vsnprintf cuts any text longer than 127 characters.
    char text[128];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

bool isId(const std::string& id, const char* expected)
{
    // The comparison ignores case, so "gsm" selects the same rules as "GSM".
    return _stricmp(id.c_str(), expected) == 0;
}

// The EDID's 10-bit chromaticity value as a fraction of 1024.
double coordinate(const unsigned char* edid, int highByte, int lowByte, int lowShift)
{
    // For example, a high byte of 0xA0 with low bits 0b10 gives (160 << 2) | 2 = 642, and 642 /
    // 1024 is about 0.627.
    const unsigned value = (unsigned(edid[highByte]) << 2) | ((edid[lowByte] >> lowShift) & 0x03);
    return value / 1024.0;
}

// The text of the last serial-number descriptor, cut at its line feed.
std::optional<std::string> lastSerialDescriptor(const unsigned char* edid)
{
    std::optional<std::string> found;
    for (int offset : kDescriptorOffsets) {
        const unsigned char* descriptor = edid + offset;
        // A descriptor counts only when its bytes 0, 1 and 4 are zero and byte 3 holds the serial
        // tag. A later match replaces an earlier one, whereas EdidDescriptorText keeps the first.
        if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[4] != 0 || descriptor[3] != kEdidSerialTextTag)
            continue;
        std::string text;
        // Copying stops at a line feed, a null byte or the 13th character, whichever comes first.
        for (int i = 0; i < kDescriptorTextLength && descriptor[5 + i] != '\n' && descriptor[5 + i] != 0; ++i)
            text += static_cast<char>(descriptor[5 + i]);
        found = text;
    }
    return found;
}

} // namespace

std::string Base34Digit(int value)
{
    // Index 18 gives "J", because "I" is skipped after "H" (17).
    static constexpr char kDigits[] = "0123456789ABCDEFGHJKLMNPQRSTUVWXYZ";
    if (value < 0 || value > 33)
        return {};
    return std::string(1, kDigits[value]);
}

std::string EdidManufactureDateText(const unsigned char* edid, const std::string& manufacturerId)
{
    // The year byte counts from 1990, so week byte 12 with year byte 31 prints "Week 12, 2021".
    return format(isId(manufacturerId, "GSM") ? "Month %02u, %04u" : "Week %02u, %04u", unsigned(edid[16]),
                  unsigned(edid[17]) + 1990u);
}

std::string EdidVersionText(const unsigned char* edid, unsigned revision)
{
    return format("%1u.%1u", unsigned(edid[18]), revision);
}

std::string EdidVideoInputText(const unsigned char* edid)
{
    static constexpr const char* kLevels[] = {"0.700,0.300", "0.714,0.286", "1.000,0.400", "0.700,0.000"};
    // When bit 7 is set, the level bits are ignored. Otherwise bits 5 and 6 pick one of the four
    // level pairs.
    if (edid[20] & 0x80)
        return "Digital ";
    return std::string("Analog ") + kLevels[(edid[20] >> 5) & 0x03];
}

std::string EdidPreferredTimingText(const unsigned char* edid)
{
    unsigned width = 0, height = 0, refresh = 0;
    // Without bit 1 of byte 24, width, height and refresh all print as 0.
    if (edid[24] & 0x02) {
        const unsigned char* timing = edid + 54;
        // The pixel clock is in 10 kHz units. For example, a clock of 14850 with totals of 2200 by
        // 1125 gives 14850 * 10000 / 2475000 = 60 Hz. Width and height take their upper four bits
        // from bytes 4 and 7.
        const unsigned clock = timing[0] | (unsigned(timing[1]) << 8);
        width = timing[2] + (timing[4] >> 4) * 256u;
        const unsigned horizontalBlank = timing[3] + (timing[4] & 0x0F) * 256u;
        height = timing[5] + (timing[7] >> 4) * 256u;
        const unsigned verticalBlank = timing[6] + (timing[7] & 0x0F) * 256u;
        const unsigned total = (width + horizontalBlank) * (height + verticalBlank);
        // A descriptor without totals has no refresh rate to compute.
        if (clock != 0 && total != 0)
            refresh = static_cast<unsigned>(std::uint64_t(clock) * 10000u / total);
    }
    return format("%ux %u @%2u Hz", width, height, refresh);
}

std::string EdidScreenSizeText(const unsigned char* edid)
{
    const int width = edid[21] * 10;
    const int height = edid[22] * 10;
    // Millimetres are turned into inches by 0.04 and rounded down. For example, 600 by 340 mm
    // gives sqrt(475600), about 689.6, times 0.04 = 27.58, printed as 27.
    const int diagonal = static_cast<int>(std::sqrt(double(width) * width + double(height) * height) * 0.04);
    return format("%03d x %03dmm(~%d\") ", width, height, diagonal);
}

std::string EdidGammaText(const unsigned char* edid)
{
    // A byte value of 120 gives (120 + 100) / 100 = "2.20".
    return format("%.2f", (edid[23] + 100) / 100.0);
}

std::string EdidChromaticityText(const unsigned char* edid, int colour)
{
    static constexpr const char* kFormats[] = {"Rx %.3f - Ry %.3f", "Gx %.3f - Gy %.3f", "Bx %.3f - By %.3f",
                                               "Wx %.3f - Wy %.3f"};
    if (colour < 0 || colour > 3)
        return {};
    // Low bits: red and green in byte 25, blue and white in byte 26, two per coordinate.
    const int lowByte = colour < 2 ? 25 : 26;
    // For colour 1 (green), x comes from byte 29 with low bits at shift 2 of byte 25, and y comes
    // from byte 30 with low bits at shift 0.
    const int xShift = (colour % 2 == 0) ? 6 : 2;
    const int highX = 27 + colour * 2;
    return format(kFormats[colour], coordinate(edid, highX, lowByte, xShift),
                  coordinate(edid, highX + 1, lowByte, xShift - 2));
}

std::string EdidSerialNumberText(const unsigned char* edid, const std::string& manufacturerId)
{
    // Bytes 12 to 15 are read as a little-endian signed 32-bit value; values of 2^31 and above
    // come out negative.
    const std::int32_t serial = static_cast<std::int32_t>(edid[12] | (std::uint32_t(edid[13]) << 8) |
                                                          (std::uint32_t(edid[14]) << 16) |
                                                          (std::uint32_t(edid[15]) << 24));
    if (isId(manufacturerId, "GSM")) {
        // For example, serial 35123 splits into high 35 and low 123. The high part gives "1" (35 /
        // 34) and "1" (35 % 34), so the text is "11123". A serial below 1000 gives only its three
        // padded digits.
        const std::int32_t high = serial / 1000;
        const std::int32_t low = serial % 1000;
        std::string text;
        if (high != 0)
            text = Base34Digit(high / 34) + Base34Digit(high % 34);
        return text + format("%03d", low);
    }
    if (isId(manufacturerId, "HIQ")) {
        // Each byte is printed in unpadded hex, high byte first. For example, bytes 15 to 12 of
        // 0x00, 0x01, 0x0A, 0x02 give "01a2", which ParseHexText reads back for decimal output.
        const std::string digits =
            format("%x%x%x%x", unsigned(edid[15]), unsigned(edid[14]), unsigned(edid[13]), unsigned(edid[12]));
        return format("%d", ParseHexText(digits.c_str()));
    }
    if (const std::optional<std::string> text = lastSerialDescriptor(edid)) {
        if (!isId(manufacturerId, "ACR"))
            return *text;
        // Acer's full serial number: a prefix, the descriptor's text, the 32-bit serial and the
        // text's tail.
        const std::string prefix = text->size() > 3 && (*text)[3] == '0' ? "ET" : "MM";
        const std::string tail = text->size() > 9 ? text->substr(9, 4) : std::string();
        return prefix + *text + format("%X", static_cast<unsigned>(serial)) + tail;
    }
    if (isId(manufacturerId, "ZRV"))
        return format("%04d%04d", (edid[15] << 8) | edid[14], (edid[13] << 8) | edid[12]);
    // The four serial bytes are printed in storage order, low byte first, as eight hex digits.
    return format("%02X%02X%02X%02X", unsigned(edid[12]), unsigned(edid[13]), unsigned(edid[14]), unsigned(edid[15]));
}
