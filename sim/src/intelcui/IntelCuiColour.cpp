// The CUI server's colour pipeline per monitor: the colour-space conversion matrices, colour
// values, gamma ramps and 3D look-up tables. The server keeps what clients set and answers it back.
#include "sim/intelcui/IntelCui.h"

#include "CuiRecord.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// sCuiCscData
constexpr size_t kCscMonitor = 4;
// CSC record offsets: two 3x3 float matrices 36 bytes apart, then a supported flag at 84 that
// reads back as 1.
constexpr size_t kCscMatrixA = 8;
constexpr size_t kCscMatrixB = 44;
constexpr size_t kCscSupported = 84;
// sCuiColorData
constexpr size_t kColorSupported = 0;
// Colour record: two sets of five 4-byte values, set 1 from 12 and set 0 from 32, with the monitor
// id at 8.
constexpr size_t kColorMonitor = 8;
constexpr size_t kColorSet1 = 12;
constexpr size_t kColorSet0 = 32;
constexpr size_t kColorSetValues = 5;
// The look-up table headers.
constexpr std::uint32_t kSoftwareHeaderSize = 52;
// Software LUT header: the monitor id at 44 and, for a size query, the table size written back at
// 36. The hardware header keeps its monitor id at 36.
constexpr size_t kSoftwareMonitor = 44;
constexpr size_t kSoftwareLutSize = 36;
// An operation field of 2 at the start of a software header asks only for the table size.
constexpr std::uint32_t kSoftwareQuery = 2;
constexpr std::uint32_t kHardwareHeaderSize = 44;
constexpr size_t kHardwareMonitor = 36;

// Stores a float's bit pattern little-endian through writeField; memcpy gets the bits without
// reading the float through an integer pointer.
void writeFloat(std::uint8_t* record, size_t offset, float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    cui::writeField(record, offset, bits);
}

std::uint32_t floatBits(float value)
{
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The record of a monitor nobody set: conversion off, both matrices the identity.
std::vector<std::uint8_t> defaultCsc()
{
    std::vector<std::uint8_t> record(IntelCui::kCscRecordSize, 0);
    for (int i = 0; i < 3; ++i) {
        // Element 4*i of a row-major 3x3 matrix is on the diagonal. For i=1 this writes offset
        // 8+16=24 in the first matrix and 44+16=60 in the second.
        writeFloat(record.data(), kCscMatrixA + 4 * (4 * i), 1.0f);
        writeFloat(record.data(), kCscMatrixB + 4 * (4 * i), 1.0f);
    }
    return record;
}

std::vector<std::uint8_t> identityGamma()
{
    std::vector<std::uint8_t> ramp(IntelCui::kGammaRampSize);
    for (size_t channel = 0; channel < 3; ++channel)
        for (size_t i = 0; i < 256; ++i) {
            // i*257 spreads 0..255 over the full 16-bit range: 0 stays 0, 128 becomes 32896 and
            // 255 becomes 65535, each stored low byte first.
            const auto value = static_cast<std::uint16_t>(i * 257);
            ramp[2 * (channel * 256 + i)] = static_cast<std::uint8_t>(value);
            ramp[2 * (channel * 256 + i) + 1] = static_cast<std::uint8_t>(value >> 8);
        }
    return ramp;
}

} // namespace

std::int32_t IntelCui::csc(bool set, std::uint8_t* record, std::uint32_t* error)
{
    const std::uint32_t monitorId = cui::readField(record, kCscMonitor);
    // The monitor must still resolve through monitorIndexOf, but its state is keyed by the id
    // itself.
    if (!monitorIndexOf(monitorId)) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    std::lock_guard lock(mutex_);
    MonitorState& state = monitors_[monitorId];
    if (set) {
        // A set stores the whole record as sent, including its monitor and supported fields; a get
        // overwrites both fields before handing the record back.
        state.csc.assign(record, record + kCscRecordSize);
        return kOk;
    }
    // Copied rather than referenced, because defaultCsc returns a temporary.
    const std::vector<std::uint8_t> current = state.csc.empty() ? defaultCsc() : state.csc;
    std::copy(current.begin(), current.end(), record);
    cui::writeField(record, kCscMonitor, monitorId);
    cui::writeField(record, kCscSupported, 1);
    return kOk;
}

std::int32_t IntelCui::color(bool set, std::uint8_t* record, std::uint32_t* error)
{
    const std::uint32_t monitorId = cui::readField(record, kColorMonitor);
    if (!monitorIndexOf(monitorId)) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    std::lock_guard lock(mutex_);
    MonitorState& state = monitors_[monitorId];
    // Each set: current, default, minimum, maximum and step, as single-precision floats; the
    // first set is the hue, the second the saturation.
    if (state.colorValues == std::array<std::uint32_t, 10>{})
        state.colorValues = {floatBits(0),  floatBits(0),  floatBits(-180), floatBits(180), floatBits(1),
                             floatBits(50), floatBits(50), floatBits(0),    floatBits(100), floatBits(1)};
    // An all-zero array means the monitor has not yet been read or set, and the defaults fill it.
    // Sets change only indexes 0 and 5, so the maxima stay nonzero and the defaults are not
    // applied again.
    if (set) {
        // Only the two current values are taken from a set; the defaults, limits and steps in the
        // record are ignored. Set 1 at 12 goes to colorValues[0], and set 0 at 32 goes to
        // colorValues[5].
        state.colorValues[0] = cui::readField(record, kColorSet1);
        state.colorValues[kColorSetValues] = cui::readField(record, kColorSet0);
        return kOk;
    }
    // A get writes the supported flag and all ten values, and leaves the rest of the record as the
    // client sent it.
    cui::writeField(record, kColorSupported, 1);
    for (size_t i = 0; i < kColorSetValues; ++i) {
        cui::writeField(record, kColorSet1 + 4 * i, state.colorValues[i]);
        cui::writeField(record, kColorSet0 + 4 * i, state.colorValues[kColorSetValues + i]);
    }
    return kOk;
}

std::int32_t IntelCui::gammaRamp(std::uint32_t monitorId, std::uint32_t size, std::uint8_t* ramp,
                                 std::uint32_t* error)
{
    if (!ramp || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    if (!monitorIndexOf(monitorId)) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    if (size < kGammaRampSize) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    std::lock_guard lock(mutex_);
    const MonitorState& state = monitors_[monitorId];
    // Without a prior setGammaRamp the identity ramp is returned; either way the caller's buffer
    // gets exactly kGammaRampSize bytes.
    const std::vector<std::uint8_t> current = state.gamma.empty() ? identityGamma() : state.gamma;
    std::copy(current.begin(), current.end(), ramp);
    return kOk;
}

std::int32_t IntelCui::setGammaRamp(std::uint32_t monitorId, std::uint32_t size, const std::uint8_t* ramp,
                                    std::uint32_t* error)
{
    if (!ramp || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    if (!monitorIndexOf(monitorId)) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    if (size < kGammaRampSize) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    std::lock_guard lock(mutex_);
    // Any bytes past kGammaRampSize in a larger buffer are ignored.
    monitors_[monitorId].gamma.assign(ramp, ramp + kGammaRampSize);
    return kOk;
}

std::int32_t IntelCui::getDeviceDataWithHeader(const CuiGuid& guid, std::uint32_t headerSize, std::uint8_t* header,
                                               std::uint32_t dataSize, std::uint8_t* data, std::uint32_t* error)
{
    if (!header || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    const bool hardware = guid == kHardwareLutRecord;
    if (!hardware && guid != kSoftwareLutRecord)
        return kNotImplemented;
    // The minimum header size depends on the kind: 44 bytes for hardware, 52 for software.
    if (headerSize < (hardware ? kHardwareHeaderSize : kSoftwareHeaderSize)) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    const std::uint32_t monitorId = cui::readField(header, hardware ? kHardwareMonitor : kSoftwareMonitor);
    if (!monitorIndexOf(monitorId)) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    // A software size query returns before the data checks, so it needs no data buffer.
    if (!hardware && cui::readField(header, 0) == kSoftwareQuery) {
        cui::writeField(header, kSoftwareLutSize, kLutSize);
        return kOk;
    }
    if (!data)
        return kOk; // a read without a buffer only asks whether the table can be read
    if (dataSize < kLutSize) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    std::lock_guard lock(mutex_);
    const MonitorState& state = monitors_[monitorId];
    // The data is zeroed first, so a monitor with no table, or whose table came through the other
    // kind, reads as all zeros. For example, a software write followed by a hardware read gives
    // zeros.
    std::memset(data, 0, kLutSize);
    if (state.lut && state.lut->hardware == hardware)
        std::copy(state.lut->data.begin(), state.lut->data.end(), data);
    return kOk;
}

std::int32_t IntelCui::setDeviceDataWithHeader(const CuiGuid& guid, std::uint32_t headerSize, std::uint8_t* header,
                                               std::uint32_t dataSize, std::uint8_t* data, std::uint32_t* error)
{
    if (!header || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    const bool hardware = guid == kHardwareLutRecord;
    if (!hardware && guid != kSoftwareLutRecord)
        return kNotImplemented;
    // Unlike a read, a write must carry a full table; a missing data buffer counts as a bad
    // record.
    if (headerSize < (hardware ? kHardwareHeaderSize : kSoftwareHeaderSize) || !data || dataSize < kLutSize) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    const std::uint32_t monitorId = cui::readField(header, hardware ? kHardwareMonitor : kSoftwareMonitor);
    if (!monitorIndexOf(monitorId)) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    std::lock_guard lock(mutex_);
    // When hardware tables are refused, the write fails with kErrorRejected and the monitor keeps
    // its earlier table.
    if (hardware && rejectHardwareLut_) {
        *error = kErrorRejected;
        return kFail;
    }
    // Each monitor keeps one table: a write of either kind replaces the last one and records which
    // kind it came through.
    monitors_[monitorId].lut = LutWrite{hardware, std::vector<std::uint8_t>(data, data + kLutSize)};
    return kOk;
}

std::optional<std::vector<std::uint8_t>> IntelCui::cscOf(std::uint32_t monitorId) const
{
    std::lock_guard lock(mutex_);
    const auto found = monitors_.find(monitorId);
    // No entry, or an entry made only by other calls such as color, both report that no CSC was
    // set.
    if (found == monitors_.end() || found->second.csc.empty())
        return std::nullopt;
    return found->second.csc;
}

std::optional<IntelCui::LutWrite> IntelCui::lutOf(std::uint32_t monitorId) const
{
    std::lock_guard lock(mutex_);
    const auto found = monitors_.find(monitorId);
    if (found == monitors_.end())
        return std::nullopt;
    // An entry that has no table gives an empty optional, the same as no entry.
    return found->second.lut;
}

} // namespace sim
