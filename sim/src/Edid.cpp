/*
 * Reads EDID monitor data. parseHex turns hex text into one to four 128-byte blocks and checks the
 * header, and toHex writes bytes back as lower-case hex. The accessors decode fields of the first
 * block. Each accessor returns an empty string, 0 or nullopt when given fewer than 128 bytes, so
 * none reads past the vector.
 */
#include "sim/Edid.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace sim::edid {
namespace {

constexpr size_t kBlockSize = 128;
constexpr uint8_t kHeader[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr size_t kDescriptorOffsets[4] = {54, 72, 90, 108};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Blanks may separate bytes but not split one, and digits of either case are taken. "00 Ff" gives
// {0x00, 0xFF}, while "0 0ff" throws.
std::vector<uint8_t> parseHex(const std::string& text)
{
    std::vector<uint8_t> bytes;
    int high = -1;
    for (const char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            if (high >= 0)
                throw std::runtime_error("EDID hex: a byte is split by a blank");
            continue;
        }
        const int digit = hexDigit(c);
        if (digit < 0)
            throw std::runtime_error(std::string("EDID hex: unexpected character '") + c + "'");
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    if (high >= 0)
        throw std::runtime_error("EDID hex: odd number of digits");
    // The size is checked first, so the header comparison below always has eight bytes to read.
    if (bytes.empty() || bytes.size() % kBlockSize != 0 || bytes.size() > 4 * kBlockSize)
        throw std::runtime_error("EDID hex: " + std::to_string(bytes.size()) +
                                 " bytes, not one to four blocks of 128");
    for (size_t i = 0; i < sizeof(kHeader); ++i)
        if (bytes[i] != kHeader[i])
            throw std::runtime_error("EDID hex: the bytes do not start with the EDID header");
    return bytes;
}

std::string toHex(const std::vector<uint8_t>& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// Bytes 8 and 9 form a big-endian value holding three 5-bit letters, with 1 for 'A'. For example,
// 0x04 and 0x43 give 1091, whose fields 1, 2 and 3 spell "ABC".
std::wstring manufacturerCode(const std::vector<uint8_t>& edid)
{
    if (edid.size() < kBlockSize)
        return {};
    const unsigned id = unsigned(edid[8]) << 8 | edid[9];
    std::wstring code;
    for (const int shift : {10, 5, 0})
        code += static_cast<wchar_t>(L'A' - 1 + ((id >> shift) & 31));
    return code;
}

// Little-endian, unlike the manufacturer field: bytes 0x34 and 0x12 give 0x1234.
uint16_t productCode(const std::vector<uint8_t>& edid)
{
    return edid.size() < kBlockSize ? 0 : static_cast<uint16_t>(edid[10] | edid[11] << 8);
}

std::wstring modelName(const std::vector<uint8_t>& edid)
{
    if (edid.size() < kBlockSize)
        return {};
    wchar_t code[8];
    // Eight wide characters hold the four upper-case digits and the terminator, giving names such
    // as "ABC1234".
    std::swprintf(code, 8, L"%04X", productCode(edid));
    return manufacturerCode(edid) + code;
}

namespace {

// The text of the first display descriptor with the tag, without its line feed and padding.
std::wstring descriptorText(const std::vector<uint8_t>& edid, uint8_t tag)
{
    if (edid.size() < kBlockSize)
        return {};
    for (const size_t at : kDescriptorOffsets) {
        // A descriptor starts with two zero bytes where a timing would have its pixel clock. The
        // tag is the fourth byte.
        if (edid[at] != 0 || edid[at + 1] != 0 || edid[at + 3] != tag)
            continue;
        std::wstring text;
        // The text fills at most 13 bytes, from offset 5 to offset 17 of the slot.
        for (size_t i = 5; i < 18 && edid[at + i] != '\n'; ++i)
            text += static_cast<wchar_t>(edid[at + i]);
        while (!text.empty() && text.back() == L' ')
            text.pop_back();
        return text;
    }
    return {};
}

} // namespace

std::wstring productName(const std::vector<uint8_t>& edid)
{
    return descriptorText(edid, 0xFC);
}

std::wstring serialNumber(const std::vector<uint8_t>& edid)
{
    return descriptorText(edid, 0xFF);
}

std::optional<DisplayMode> firstDetailedTiming(const std::vector<uint8_t>& edid)
{
    if (edid.size() < kBlockSize)
        return std::nullopt;
    const uint8_t* d = edid.data() + 54;
    // The pixel clock is little-endian in 10 kHz units. A zero clock marks a descriptor in the
    // first slot, not a timing.
    const unsigned pixelClock10kHz = d[0] | d[1] << 8;
    if (pixelClock10kHz == 0)
        return std::nullopt;
    // Each size is 12 bits: the low eight sit in their own byte and the high four in a nibble of
    // byte 4 or byte 7.
    const unsigned width = d[2] | (d[4] >> 4) << 8;
    const unsigned hBlank = d[3] | (d[4] & 15) << 8;
    const unsigned height = d[5] | (d[7] >> 4) << 8;
    const unsigned vBlank = d[6] | (d[7] & 15) << 8;
    if (width == 0 || height == 0)
        return std::nullopt;
    // Refresh is the clock divided by the total pixels per frame. A clock of 14850 with 1920+280
    // by 1080+45 gives 148500000 / (2200 × 1125) = 60.
    const double refresh = pixelClock10kHz * 10000.0 / (double(width + hBlank) * double(height + vBlank));
    return DisplayMode{width, height, static_cast<uint32_t>(std::lround(refresh)), 32};
}

} // namespace sim::edid
