/*
 * Lays a display's _GDI_Setting and its UserRgb out as the 88-byte settings file and takes them
 * back. encode writes each field at a fixed offset through LittleEndian. write hands those bytes
 * to replaceFileWith, and read fetches at most kFileBytes through readFileStart and passes them to
 * decode. decode judges the 64-byte record and the 24-byte tail separately, so either may be taken
 * while the other keeps its defaults. Content reports which of the two was taken.
 */
#include "GammaSettingsFile.h"

#include "GammaFileIo.h"
#include "LittleEndianFields.h"

#include <DebugPrint.h>

#include <cmath>
#include <vector>

namespace VMK::GammaSettingsFile {

namespace {

// Offsets in the file.
constexpr std::size_t kSizeAt = 0;
// Four zero bytes after the size field put every double at a multiple of 8, and the second
// reserved field pads the record out to 64 bytes.
constexpr std::size_t kFirstReservedAt = 4;
constexpr std::size_t kBrightnessAt = 8;
constexpr std::size_t kContrastAt = 16;
constexpr std::size_t kRedGainAt = 24;
constexpr std::size_t kGreenGainAt = 32;
constexpr std::size_t kBlueGainAt = 40;
constexpr std::size_t kColorPresetAt = 48;
constexpr std::size_t kDisplayModeAt = 52;
constexpr std::size_t kCustomRampAt = 56;
constexpr std::size_t kSecondReservedAt = 60;
constexpr std::size_t kUserRedAt = 64;
constexpr std::size_t kUserGreenAt = 72;
constexpr std::size_t kUserBlueAt = 80;
// Ties the offsets to the header's sizes: the record ends after the second reserved field at 64,
// and the file ends after the blue gain at 88, so a moved field stops the build instead of
// changing the file.
static_assert(kSecondReservedAt + 4 == kRecordBytes && kUserBlueAt + 8 == kFileBytes);
static_assert(_GDI_Setting::kSize == static_cast<std::int32_t>(kRecordBytes));

// The record's range for every fraction it holds; NaN and infinities fail it.
bool isFraction(double value)
{
    // A NaN makes both comparisons false, and isfinite also turns away both infinities, so any
    // such value refuses the part it is in.
    return std::isfinite(value) && value >= 0.0 && value <= 1.0;
}

} // namespace

std::array<std::uint8_t, kFileBytes> encode(const _GDI_Setting& setting, const UserRgb& userRgb)
{
    std::array<std::uint8_t, kFileBytes> bytes{};
    std::uint8_t* at = bytes.data();
    // The size field is written as kSize rather than copied from setting.size, so the file always
    // says 64 and decode will take it back.
    LittleEndian::putInt32(at + kSizeAt, _GDI_Setting::kSize);
    LittleEndian::putInt32(at + kFirstReservedAt, 0);
    LittleEndian::putDouble(at + kBrightnessAt, setting.brightness);
    LittleEndian::putDouble(at + kContrastAt, setting.contrast);
    LittleEndian::putDouble(at + kRedGainAt, setting.redGain);
    LittleEndian::putDouble(at + kGreenGainAt, setting.greenGain);
    LittleEndian::putDouble(at + kBlueGainAt, setting.blueGain);
    LittleEndian::putInt32(at + kColorPresetAt, setting.colorPreset);
    LittleEndian::putInt32(at + kDisplayModeAt, setting.displayMode);
    LittleEndian::putInt32(at + kCustomRampAt, setting.customRamp);
    LittleEndian::putInt32(at + kSecondReservedAt, 0);
    LittleEndian::putDouble(at + kUserRedAt, userRgb.red);
    LittleEndian::putDouble(at + kUserGreenAt, userRgb.green);
    LittleEndian::putDouble(at + kUserBlueAt, userRgb.blue);
    return bytes;
}

Content decode(const std::uint8_t* bytes, std::size_t size)
{
    Content content;
    if (size == 0) {
        content.recordRead = true;
        return content;
    }
    // A 64-byte file without the tail passes here and only skips the tail below. A wrong size
    // field or a shorter file leaves the default setting and recordRead false, whatever the tail
    // holds.
    if (size >= kRecordBytes && LittleEndian::getInt32(bytes + kSizeAt) == _GDI_Setting::kSize) {
        _GDI_Setting record;
        record.brightness = LittleEndian::getDouble(bytes + kBrightnessAt);
        record.contrast = LittleEndian::getDouble(bytes + kContrastAt);
        record.redGain = LittleEndian::getDouble(bytes + kRedGainAt);
        record.greenGain = LittleEndian::getDouble(bytes + kGreenGainAt);
        record.blueGain = LittleEndian::getDouble(bytes + kBlueGainAt);
        record.colorPreset = LittleEndian::getInt32(bytes + kColorPresetAt);
        record.displayMode = LittleEndian::getInt32(bytes + kDisplayModeAt);
        record.customRamp = LittleEndian::getInt32(bytes + kCustomRampAt);
        // One out-of-range fraction refuses the whole record, so a setting is never half taken;
        // colorPreset, displayMode and customRamp are taken without a range check.
        if (isFraction(record.brightness) && isFraction(record.contrast) && isFraction(record.redGain) &&
            isFraction(record.greenGain) && isFraction(record.blueGain)) {
            content.setting = record;
            content.recordRead = true;
        }
    }
    // Judged apart from the record: a file whose record was refused can still give its user gains,
    // and then tailRead alone makes read() true.
    if (size >= kFileBytes) {
        const UserRgb tail{LittleEndian::getDouble(bytes + kUserRedAt), LittleEndian::getDouble(bytes + kUserGreenAt),
                           LittleEndian::getDouble(bytes + kUserBlueAt)};
        if (isFraction(tail.red) && isFraction(tail.green) && isFraction(tail.blue)) {
            content.userRgb = tail;
            content.tailRead = true;
        }
    }
    return content;
}

Content read(const std::wstring& path)
{
    std::vector<std::uint8_t> bytes;
    // An unreadable file gives Content{} with both flags false, unlike an empty file, which decode
    // counts as a read record.
    if (!readFileStart(path, kFileBytes, bytes))
        return Content{};
    const Content content = decode(bytes.data(), bytes.size());
    // This is logged whenever the record was refused, even when the tail was taken.
    if (!content.recordRead)
        DebugPrint(L"GDI_Plugin: %ls holds no setting it can use (%u bytes); the defaults apply\n", path.c_str(),
                   static_cast<unsigned>(bytes.size()));
    return content;
}

bool write(const std::wstring& path, const _GDI_Setting& setting, const UserRgb& userRgb)
{
    const std::array<std::uint8_t, kFileBytes> bytes = encode(setting, userRgb);
    // kFileBytes is 88, so the cast to uint32 loses nothing.
    return replaceFileWith(path, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}

} // namespace VMK::GammaSettingsFile
