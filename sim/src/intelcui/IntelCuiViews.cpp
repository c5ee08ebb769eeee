// The CUI server's view of the Intel displays: the clone configuration of the first two, the
// display list, the graphics modes two monitors share, a source's view mode, the activation of
// a second display and the attachable monitors of a source.
#include "sim/intelcui/IntelCui.h"

#include "CuiRecord.h"
#include "sim/Displays.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// sCuiCloneConfig: the mode, then two 64-byte descriptors.
constexpr size_t kCloneDescriptors = 4;
// Inside a descriptor, the monitor id is at 0, the width at 4 and the height at 8. From 32 come
// four fields, which writeDescriptor fills as left, right, top and bottom.
constexpr size_t kDescriptorSize = 64;
constexpr size_t kDescriptorWidth = 4;
constexpr size_t kDescriptorHeight = 8;
constexpr size_t kDescriptorRect = 32;
// sCuiDisplayList
constexpr size_t kListEntries = 12;
// At most 140 entries of 12 bytes each; entry i starts at 12 + 12 * i, so the third entry starts
// at 36.
constexpr size_t kListRoom = 140;
constexpr std::uint32_t kKindMonitor = 5;
// sCuiGraphicsModes: after the request, the count and entries of width, height and refresh.
constexpr size_t kModesFirstMonitor = 4;
constexpr size_t kModesSecondMonitor = 8;
constexpr size_t kModesCount = 16;
constexpr size_t kModesEntries = 20;
// How many 12-byte entries fit after offset 20; a 1220-byte record, for instance, would give (1220
// - 20) / 12 = 100.
constexpr size_t kModesRoom = (IntelCui::kGraphicsModesRecordSize - kModesEntries) / 12;
// sCuiViewMode and the halves of sCuiDualDisplay: the size, then a wide name of 40 characters.
constexpr size_t kNameOffset = 4;
constexpr size_t kNameBytes = 80;
// The view mode sits right after the name, at 4 + 80. Each half of the dual display record is 120
// bytes and begins with its own size.
constexpr size_t kViewMode = 84;
constexpr size_t kHalfSize = 120;

// Descriptor 1 starts at 4 + 64 = 68. Right and bottom are origin plus size in unsigned
// arithmetic, so x = 1920 with width 1280 gives 3200, and x = -1280 with width 1280 wraps to 0.
void writeDescriptor(std::uint8_t* record, size_t which, std::uint32_t monitorId, const SourceSettings& settings)
{
    std::uint8_t* descriptor = record + kCloneDescriptors + which * kDescriptorSize;
    cui::writeField(descriptor, 0, monitorId);
    cui::writeField(descriptor, kDescriptorWidth, settings.mode.width);
    cui::writeField(descriptor, kDescriptorHeight, settings.mode.height);
    cui::writeField(descriptor, kDescriptorRect, static_cast<std::uint32_t>(settings.x));
    cui::writeField(descriptor, kDescriptorRect + 4, static_cast<std::uint32_t>(settings.x) + settings.mode.width);
    cui::writeField(descriptor, kDescriptorRect + 8, static_cast<std::uint32_t>(settings.y));
    cui::writeField(descriptor, kDescriptorRect + 12, static_cast<std::uint32_t>(settings.y) + settings.mode.height);
}

// Reads 40 UTF-16LE characters and cuts them at the first NUL; a name that fills all 40 has no NUL
// and is kept whole.
std::wstring nameAt(const std::uint8_t* record)
{
    std::wstring name = fromUtf16le(record + kNameOffset, kNameBytes);
    return name.substr(0, name.find(L'\0'));
}

} // namespace

// Built from live display state only. With no Intel monitor the record stays all zero. With one
// monitor, the mode is single and only descriptor 0 is filled. Otherwise only the first two
// monitors count: the mode is clone when they show the same source and extended when they show
// different ones.
std::vector<std::uint8_t> IntelCui::currentCloneConfiguration() const
{
    std::vector<std::uint8_t> record(kCloneRecordSize, 0);
    const DisplayState displays = machine_.component<Displays>().state();
    const std::vector<size_t> shown = intelMonitors();
    if (shown.empty())
        return record;
    const size_t first = shown[0];
    const size_t firstSource = *displays.monitors[first].source;
    writeDescriptor(record.data(), 0, monitorIdOf(first), displays.sources[firstSource].current);
    if (shown.size() < 2) {
        cui::writeField(record.data(), 0, kModeSingle);
        return record;
    }
    const size_t second = shown[1];
    const size_t secondSource = *displays.monitors[second].source;
    cui::writeField(record.data(), 0, firstSource == secondSource ? kModeClone : kModeExtended);
    writeDescriptor(record.data(), 1, monitorIdOf(second), displays.sources[secondSource].current);
    return record;
}

// Reading prefers a record stored by a set or by activateDualDisplays, and builds the live one
// only after the lock is released. The caller's record must hold kCloneRecordSize bytes.
std::int32_t IntelCui::clone(bool set, std::uint8_t* record, std::uint32_t* error)
{
    if (!set) {
        std::vector<std::uint8_t> current;
        {
            std::lock_guard lock(mutex_);
            if (cloneConfiguration_)
                current = *cloneConfiguration_;
        }
        if (current.empty())
            current = currentCloneConfiguration();
        std::copy(current.begin(), current.end(), record);
        return kOk;
    }
    const std::uint32_t mode = cui::readField(record, 0);
    if (mode != kModeClone && mode != kModeExtended) {
        *error = kErrorRejected;
        return kInvalidArgument;
    }
    // Each monitor must be one of the server's and show its descriptor's size.
    const DisplayState displays = machine_.component<Displays>().state();
    // Both descriptors are checked in either mode. An unknown monitor id gives kInvalidArgument; a
    // width and height that none of the monitor's modes has, at any refresh rate, gives kFail.
    for (size_t which = 0; which < 2; ++which) {
        const std::uint8_t* descriptor = record + kCloneDescriptors + which * kDescriptorSize;
        const auto index = monitorIndexOf(cui::readField(descriptor, 0));
        if (!index) {
            *error = kErrorUnknownMonitor;
            return kInvalidArgument;
        }
        const std::uint32_t width = cui::readField(descriptor, kDescriptorWidth);
        const std::uint32_t height = cui::readField(descriptor, kDescriptorHeight);
        const auto& modes = displays.monitors[*index].modes;
        if (std::none_of(modes.begin(), modes.end(),
                         [&](const DisplayMode& m) { return m.width == width && m.height == height; })) {
            *error = kErrorRejected;
            return kFail;
        }
    }
    // The record is stored as given and nothing is applied to the displays; from now on reads and
    // currentViewMode report this copy instead of live state.
    std::lock_guard lock(mutex_);
    cloneConfiguration_.emplace(record, record + kCloneRecordSize);
    return kOk;
}

std::vector<std::uint8_t> IntelCui::cloneConfiguration() const
{
    {
        std::lock_guard lock(mutex_);
        if (cloneConfiguration_)
            return *cloneConfiguration_;
    }
    return currentCloneConfiguration();
}

// Clears the whole record and writes the count at 0. For each monitor it writes kind, id and
// 1-based position, so the second entry, at 24, carries position 2. The error pointer is never
// written.
std::int32_t IntelCui::displayList(std::uint8_t* record, std::uint32_t*)
{
    const std::vector<size_t> shown = intelMonitors();
    const size_t count = std::min(shown.size(), kListRoom);
    std::memset(record, 0, kDisplayListRecordSize);
    cui::writeField(record, 0, static_cast<std::uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        std::uint8_t* entry = record + kListEntries + 12 * i;
        cui::writeField(entry, 0, kKindMonitor);
        cui::writeField(entry, 4, monitorIdOf(shown[i]));
        cui::writeField(entry, 8, static_cast<std::uint32_t>(i + 1));
    }
    return kOk;
}

std::int32_t IntelCui::graphicsModes(std::uint8_t* record, std::uint32_t* error)
{
    // A second id of 0 pairs the first monitor with itself, so the list is that monitor's own
    // supported modes, kept in its order.
    const auto first = monitorIndexOf(cui::readField(record, kModesFirstMonitor));
    const std::uint32_t secondId = cui::readField(record, kModesSecondMonitor);
    const auto second = secondId ? monitorIndexOf(secondId) : first;
    if (!first || !second) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    const DisplayState displays = machine_.component<Displays>().state();
    std::vector<DisplayMode> shared;
    for (const DisplayMode& mode : displays.monitors[*first].modes)
        if (displays.monitors[*second].supports(mode))
            shared.push_back(mode);
    const size_t count = std::min(shared.size(), kModesRoom);
    // Clearing starts at 16, so the request ids at 4 and 8 survive. The count goes at 16, and
    // entry i goes at 20 + 12 * i as width, height and refresh.
    std::memset(record + kModesCount, 0, kGraphicsModesRecordSize - kModesCount);
    cui::writeField(record, kModesCount, static_cast<std::uint32_t>(count));
    for (size_t i = 0; i < count; ++i) {
        cui::writeField(record, kModesEntries + 12 * i, shared[i].width);
        cui::writeField(record, kModesEntries + 12 * i + 4, shared[i].height);
        cui::writeField(record, kModesEntries + 12 * i + 8, shared[i].refreshHz);
    }
    return kOk;
}

std::int32_t IntelCui::currentViewMode(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record,
                                       std::uint32_t* error)
{
    // Null pointers give kInvalidArgument with no error code; another GUID gives kNotImplemented
    // with kErrorNone.
    if (!record || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    if (guid != kViewModeRecord)
        return kNotImplemented;
    if (size < kViewModeRecordSize || cui::readField(record, 0) != kViewModeRecordSize) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    if (!machine_.component<Displays>().state().findSource(nameAt(record))) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    // Any source name that exists gets the same answer: the mode field of the stored or live clone
    // configuration. That field is 0 when there is no Intel monitor and nothing is stored.
    cui::writeField(record, kViewMode, cui::readField(cloneConfiguration().data(), 0));
    return kOk;
}

std::int32_t IntelCui::activateDualDisplays(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record,
                                            std::uint32_t* error)
{
    if (!record || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    if (guid != kDualDisplayRecord)
        return kNotImplemented;
    if (size < kDualDisplayRecordSize || cui::readField(record, 0) != kHalfSize ||
        cui::readField(record, kHalfSize) != kHalfSize) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    const DisplayState displays = machine_.component<Displays>().state();
    // The two names are only checked to exist; they do not choose which monitors are paired.
    if (!displays.findSource(nameAt(record)) || !displays.findSource(nameAt(record + kHalfSize))) {
        *error = kErrorUnknownMonitor;
        return kInvalidArgument;
    }
    // With two or more Intel monitors, the live configuration is stored with its mode forced to
    // extended, even when both monitors show one source. It replaces any earlier stored record,
    // and the displays themselves are not changed.
    std::vector<std::uint8_t> configuration = currentCloneConfiguration();
    if (intelMonitors().size() < 2) {
        *error = kErrorRejected;
        return kFail;
    }
    cui::writeField(configuration.data(), 0, kModeExtended);
    std::lock_guard lock(mutex_);
    cloneConfiguration_ = configuration;
    return kOk;
}

// Walks the monitors showing the named source, one index per call, until kNoMore. The second
// output is 2 when that source is the primary one and 1 otherwise; the third is always 0.
std::int32_t IntelCui::attachableDevices(const std::wstring& sourceName, std::uint32_t index, std::uint32_t* first,
                                         std::uint32_t* second, std::uint32_t* third)
{
    if (!first || !second || !third)
        return kInvalidArgument;
    const DisplayState displays = machine_.component<Displays>().state();
    const auto source = displays.findSource(sourceName);
    if (!source)
        return kInvalidArgument;
    const std::vector<size_t> shown = displays.monitorsOn(*source);
    if (index >= shown.size())
        return kNoMore;
    *first = monitorIdOf(shown[index]);
    *second = displays.primarySource() == source ? 2 : 1;
    *third = 0;
    return kOk;
}

} // namespace sim
