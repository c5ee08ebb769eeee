/*
 * Decodes fields at fixed offsets of a 128-byte EDID base block. The pointer-taking IDisplayEdid
 * methods first copy 128 bytes into a block through baseBlock, then call the static decoders. Text
 * fields come from the four 18-byte descriptor slots starting at byte 54, which are scanned in
 * order.
 */
#include "EdidDecoder.h"

#include "PnpVendorTable.h"

#include <algorithm>

namespace VMK {

namespace {

constexpr size_t kManufacturerOffset = 8;
constexpr size_t kProductCodeOffset = 10;
constexpr size_t kSerialNumberOffset = 12;
constexpr size_t kVideoInputOffset = 20;
constexpr size_t kFeatureSupportOffset = 24;
constexpr size_t kDescriptorOffsets[] = {54, 72, 90, 108};
constexpr size_t kDescriptorTextOffset = 5;
constexpr size_t kDescriptorTextLength = 13;

constexpr BYTE kDigitalInput = 0x80;
constexpr BYTE kPreferredTimingInFirstDescriptor = 0x02;
constexpr BYTE kMonitorNameTag = 0xFC;
constexpr BYTE kSerialNumberTag = 0xFF;

// Taken when the timing gives no rate, and for rates that round to 59 or 61 Hz.
constexpr DWORD kNominalRefreshRate = 60;

// The text field of the first display descriptor with the tag, up to its line feed (or a zero
// byte); nullopt when no descriptor carries the tag.
std::optional<std::string> descriptorText(const EdidBlock& edid, BYTE tag)
{
    for (const size_t offset : kDescriptorOffsets) {
        const BYTE* descriptor = edid.data() + offset;
        // A display descriptor has zero bytes at 0, 1 and 4 and its tag at byte 3; detailed
        // timings start with a nonzero pixel clock, so they are skipped.
        if (descriptor[0] != 0 || descriptor[1] != 0 || descriptor[4] != 0 || descriptor[3] != tag)
            continue;
        std::string text;
        // Without a line feed, all 13 bytes are kept, trailing padding included.
        for (size_t i = 0; i < kDescriptorTextLength; ++i) {
            const BYTE c = descriptor[kDescriptorTextOffset + i];
            if (c == '\n')
                break;
            text.push_back(static_cast<char>(c));
        }
        return text;
    }
    return std::nullopt;
}

std::wstring widen(const std::string& text)
{
    std::wstring wide;
    for (const char c : text)
        wide.push_back(static_cast<unsigned char>(c));
    return wide;
}

wchar_t hexDigit(unsigned value)
{
    // Only the low four bits are used, so any value indexes inside the digit string.
    return L"0123456789ABCDEF"[value & 15];
}

void appendHexByte(std::wstring& text, BYTE value)
{
    text.push_back(hexDigit(value >> 4));
    text.push_back(hexDigit(value));
}

} // namespace

std::optional<EdidBlock> EdidDecoder::baseBlock(const BYTE* data, size_t size)
{
    EdidBlock block{};
    // For example, a size of 127 gives nullopt.
    if (data == nullptr || size < block.size())
        return std::nullopt;
    std::copy_n(data, block.size(), block.begin());
    return block;
}

std::wstring EdidDecoder::manufacturerCode(const EdidBlock& edid)
{
    // Example: "DEL" packs 4, 5 and 12 into the bits 0 00100 00101 01100, so high is 0x10 and low
    // is 0xAC. Decoding gives (0x10>>2)&31 = 4 → 'D', 0xAC>>5 = 5 → 'E', and 0xAC&31 = 12 → 'L'.
    const BYTE high = edid[kManufacturerOffset];
    const BYTE low = edid[kManufacturerOffset + 1];
    // Three five-bit letters, 1 = 'A'.
    return {static_cast<wchar_t>(((high >> 2) & 31) + 64), static_cast<wchar_t>((((high & 3) << 3) | (low >> 5)) + 64),
            static_cast<wchar_t>((low & 31) + 64)};
}

std::wstring EdidDecoder::manufacturerName(const EdidBlock& edid)
{
    return PnpVendorTable::nameOf(manufacturerCode(edid));
}

std::wstring EdidDecoder::modelId(const EdidBlock& edid)
{
    std::wstring id = manufacturerCode(edid);
    // The product code is stored little-endian and is printed high byte first: bytes 0xA1, 0x27
    // give "27A1".
    appendHexByte(id, edid[kProductCodeOffset + 1]);
    appendHexByte(id, edid[kProductCodeOffset]);
    return id;
}

std::wstring EdidDecoder::monitorName(const EdidBlock& edid)
{
    // A missing descriptor gives an empty name.
    std::string name = descriptorText(edid, kMonitorNameTag).value_or(std::string());
    // A zero byte ends the name as it would end any C string it is later copied into.
    name.erase(std::find(name.begin(), name.end(), '\0'), name.end());
    return widen(name);
}

std::wstring EdidDecoder::serialNumber(const EdidBlock& edid)
{
    std::string serial = descriptorText(edid, kSerialNumberTag).value_or(std::string());
    // Zero bytes become blanks here too, unlike in monitorName, where they end the text.
    for (char& c : serial) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x80)
            c = ' ';
    }
    // The text is empty only when there is no serial descriptor or its text starts with a line
    // feed.
    if (!serial.empty())
        return widen(serial);

    std::wstring fallback;
    // The bytes are printed in stored order: 01 02 03 04 gives "01020304".
    for (size_t i = 0; i < 4; ++i)
        appendHexByte(fallback, edid[kSerialNumberOffset + i]);
    return fallback;
}

int EdidDecoder::videoInput(const EdidBlock& edid)
{
    const BYTE input = edid[kVideoInputOffset];
    // Bit 7 marks a digital input: 0xA5 gives 5, while 0x0E gives -1.
    return (input & kDigitalInput) != 0 ? input & 0x0F : -1;
}

NativeMode EdidDecoder::nativeMode(const EdidBlock& edid)
{
    // Bit 1 of the feature byte says the first descriptor is the preferred timing.
    if ((edid[kFeatureSupportOffset] & kPreferredTimingInFirstDescriptor) == 0)
        return kDefaultMode;

    const BYTE* timing = edid.data() + kDescriptorOffsets[0];
    const DWORD pixelClock = timing[0] | timing[1] << 8; // units of 10 kHz
    // Each size is 12 bits, with its upper nibble in byte 4 or 7: low 0x80 with nibble 7 gives
    // 0x780 = 1920.
    const DWORD width = timing[2] | (timing[4] >> 4) << 8;
    const DWORD horizontalBlanking = timing[3] | (timing[4] & 15) << 8;
    const DWORD height = timing[5] | (timing[7] >> 4) << 8;
    const DWORD verticalBlanking = timing[6] | (timing[7] & 15) << 8;

    NativeMode mode{width, height, kNominalRefreshRate};
    // Both totals come from the monitor; a zero one gives no rate to compute.
    const DWORD pixelsPerFrame = (height + verticalBlanking) * (width + horizontalBlanking);
    if (pixelClock == 0 || pixelsPerFrame == 0)
        return mode;

    // The clock times 10000 fits a DWORD (at most 655,350,000). Example: clock 14850 over
    // 2200×1125 = 2,475,000 pixels gives exactly 60; a result of 59.2 rounds to 59 and the mode
    // stays at 60.
    const float rate = static_cast<float>(pixelClock * 10000) / static_cast<float>(pixelsPerFrame);
    const auto rounded = static_cast<DWORD>(rate + 0.5f);
    // Timings meant as 60 Hz often compute a little off (59.2 Hz, 60.6 Hz).
    if (rounded != 59 && rounded != 61)
        mode.refreshRate = rounded;
    return mode;
}

bool EdidDecoder::getSerial(const BYTE* edid, std::wstring& serial) const
{
    serial.clear();
    // The size passed is always 128, so only a null pointer fails; the caller must supply at least
    // 128 readable bytes.
    const auto block = baseBlock(edid, EdidBlock{}.size());
    if (!block)
        return false;
    serial = serialNumber(*block);
    return true;
}

bool EdidDecoder::getMonitorName(const BYTE* edid, std::wstring& name) const
{
    name.clear();
    const auto block = baseBlock(edid, EdidBlock{}.size());
    if (!block)
        return false;
    name = monitorName(*block);
    return true;
}

bool EdidDecoder::getModelId(const BYTE* edid, std::wstring& modelId) const
{
    modelId.clear();
    const auto block = baseBlock(edid, EdidBlock{}.size());
    if (!block)
        return false;
    modelId = EdidDecoder::modelId(*block);
    return true;
}

bool EdidDecoder::checksumHolds(const EdidBlock& edid)
{
    unsigned sum = 0;
    // 128 bytes sum to at most 32,640, well within unsigned.
    for (const BYTE byte : edid)
        sum += byte;
    return sum % 256 == 0;
}

} // namespace VMK
