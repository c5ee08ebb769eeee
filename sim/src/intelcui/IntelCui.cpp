#include "sim/intelcui/IntelCui.h"

#include "sim/Displays.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

bool isIntel(std::uint16_t vendorId)
{
    return vendorId == 0x8086 || vendorId == 0x8088;
}

// Record fields are little-endian 32-bit values.
std::uint32_t readField(const std::uint8_t* record, size_t offset)
{
    return static_cast<std::uint32_t>(record[offset]) | static_cast<std::uint32_t>(record[offset + 1]) << 8 |
           static_cast<std::uint32_t>(record[offset + 2]) << 16 | static_cast<std::uint32_t>(record[offset + 3]) << 24;
}

} // namespace

// {4CA6C6C9-8B6D-4B3C-9A30-39E04A8D2F8A}: the server's class as its installation registers it.
const CuiGuid IntelCui::kClassId = {0xC9, 0xC6, 0xA6, 0x4C, 0x6D, 0x8B, 0x3C, 0x4B,
                                    0x9A, 0x30, 0x39, 0xE0, 0x4A, 0x8D, 0x2F, 0x8A};
// {897843AE-998A-4EEC-A21E-EA642B4490EC}
const CuiGuid IntelCui::kEdidRecord = {0xAE, 0x43, 0x78, 0x89, 0x8A, 0x99, 0xEC, 0x4E,
                                       0xA2, 0x1E, 0xEA, 0x64, 0x2B, 0x44, 0x90, 0xEC};

IntelCui::IntelCui(Machine& machine) : machine_(machine)
{
    installed_ = static_cast<bool>(machine.description().child("intel-cui"));
}

std::int32_t IntelCui::enumActiveDevices(const std::wstring& sourceName, std::uint32_t index,
                                         std::uint32_t* monitorId, std::uint32_t* second)
{
    if (!monitorId || !second)
        return kInvalidArgument;
    const DisplayState displays = machine_.component<Displays>().state();
    const auto source = displays.findSource(sourceName);
    if (!source || !isIntel(displays.adapters[displays.sources[*source].adapter].vendorId))
        return kInvalidArgument;
    const std::vector<size_t> shown = displays.monitorsOn(*source);
    if (index >= shown.size())
        return kNoMore;
    *monitorId = monitorIdOf(shown[index]);
    // The server's second value: the monitor's output on its adapter, counted from 1.
    *second = index + 1;
    return kOk;
}

std::int32_t IntelCui::getDeviceData(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record,
                                     std::uint32_t* error)
{
    if (!record || !error)
        return kInvalidArgument;
    *error = 0;
    if (guid != kEdidRecord)
        return kNotImplemented;
    if (size < kEdidRecordSize)
        return kInvalidArgument;
    const std::uint32_t id = readField(record, 0);
    const std::uint32_t block = readField(record, 4);
    const DisplayState displays = machine_.component<Displays>().state();
    std::lock_guard lock(mutex_);
    ++edidReads_;
    for (size_t m = 0; m < displays.monitors.size(); ++m) {
        if (monitorIdOf(m) != id)
            continue;
        const DisplayMonitor& monitor = displays.monitors[m];
        const size_t offset = size_t{block} * 128;
        if (failingEdids_.count(toUtf8(monitor.id)) || !monitor.connected || offset + 128 > monitor.edid.size()) {
            *error = 1;
            return kFail;
        }
        std::memset(record + 12, 0, 256);
        std::copy_n(monitor.edid.begin() + static_cast<std::ptrdiff_t>(offset), 128, record + 12);
        return kOk;
    }
    *error = 1;
    return kInvalidArgument;
}

void IntelCui::failEdidOf(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    failingEdids_.insert(monitorId);
}

std::uint32_t IntelCui::edidReads() const
{
    std::lock_guard lock(mutex_);
    return edidReads_;
}

} // namespace sim
