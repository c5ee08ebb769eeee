#include "SDKVistaDrv.h"

#include "CapabilitiesReply.h"

#include <DebugPrint.h>

#include "LowLevelMonitorConfiguration.h"
#include <CapabilitiesLimit.h>

#include <cstring>

namespace VMK {

namespace {

// Windows' answers of the monitor-configuration API that tell what a failed Get VCP came to.
constexpr DWORD kVcpNotSupported = 0xC0262584;               // the monitor has no such code
constexpr DWORD kCurrentAboveMaximum = 0xC02625D8;           // it sent a value above its maximum
constexpr DWORD kErrorTransmitting = 0xC0262582;             // nothing took the request
constexpr DWORD kErrorReceiving = 0xC0262583;                // the request was taken, no reply came
constexpr DWORD kNullMessage = 0xC026258A;                   // the reply was the null message: busy
constexpr DWORD kMonitorNoLongerExists = 0xC026258D;
constexpr DWORD kInvalidPhysicalMonitor = 0xC026258C;
// The DDC/CI errors of a reply that came but could not be read (invalid data, timing byte,
// command, length, checksum).
constexpr DWORD kFirstReplyError = 0xC0262585;
constexpr DWORD kLastReplyError = 0xC026258B;

VcpAnswer answerOf(DWORD error) noexcept
{
    switch (error) {
    case kVcpNotSupported:
        return VcpAnswer::Unsupported;
    case kCurrentAboveMaximum:
        return VcpAnswer::AboveMaximum;
    case kNullMessage:
        return VcpAnswer::Busy;
    case kErrorReceiving:
        return VcpAnswer::NoReply;
    case kErrorTransmitting:
    case kMonitorNoLongerExists:
    case kInvalidPhysicalMonitor:
        return VcpAnswer::Absent;
    default:
        return error >= kFirstReplyError && error <= kLastReplyError ? VcpAnswer::Unreadable : VcpAnswer::Failed;
    }
}

} // namespace

SDKVistaDrv::SDKVistaDrv()
{
    enumerate();
}

SDKVistaDrv::~SDKVistaDrv()
{
    releaseMonitors();
}

bool SDKVistaDrv::open()
{
    return true;
}

bool SDKVistaDrv::close()
{
    return true;
}

bool SDKVistaDrv::setVcp(int display, int code, int value)
{
    const HANDLE monitor = monitorOf(display);
    if (monitor == nullptr)
        return false;
    const bool written = SetVCPFeature(monitor, static_cast<BYTE>(code), static_cast<DWORD>(value)) != FALSE;
    Sleep(kMonitorRestMs);
    return written;
}

bool SDKVistaDrv::getVcp(int display, int code, int* type, int* maximum, int* current)
{
    return readVcp(display, code, type, maximum, current) == VcpAnswer::Value;
}

VcpAnswer SDKVistaDrv::readVcp(int display, int code, int* type, int* maximum, int* current)
{
    for (int* output : {type, maximum, current})
        if (output != nullptr)
            *output = 0;
    const HANDLE monitor = monitorOf(display);
    if (monitor == nullptr)
        return VcpAnswer::Absent;
    DWORD currentValue = 0;
    DWORD maximumValue = 0;
    // The type is not asked for: the channels treat every code alike.
    const bool read =
        GetVCPFeatureAndVCPFeatureReply(monitor, static_cast<BYTE>(code), nullptr, &currentValue, &maximumValue) != FALSE;
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    if (read) {
        if (current != nullptr)
            *current = static_cast<int>(currentValue);
        if (maximum != nullptr)
            *maximum = static_cast<int>(maximumValue);
    }
    Sleep(kMonitorRestMs);
    return read ? VcpAnswer::Value : answerOf(error);
}

bool SDKVistaDrv::sendRaw(int, const BYTE*, int*)
{
    return false;
}

bool SDKVistaDrv::receiveRaw(int, BYTE*, int*)
{
    return false;
}

bool SDKVistaDrv::writeI2C(int, const BYTE*, int*)
{
    return false;
}

bool SDKVistaDrv::readI2C(int, BYTE*, int*)
{
    return false;
}

bool SDKVistaDrv::getCapabilityString(int display, std::wstring& text)
{
    return readCapabilities(display, text) == VcpAnswer::Value;
}

VcpAnswer SDKVistaDrv::readCapabilities(int display, std::wstring& text)
{
    const HANDLE monitor = monitorOf(display);
    if (monitor == nullptr)
        return VcpAnswer::Absent;
    // Asking for the length first would read the whole string from the monitor twice: one
    // request with room for the longest string there is reads it once.
    const DWORD length = kCapabilitiesTextLimit + 1;
    std::vector<char> reply(length, 0);
    const bool read = CapabilitiesRequestAndCapabilitiesReply(monitor, reply.data(), length) != FALSE;
    const DWORD error = read ? ERROR_SUCCESS : GetLastError();
    if (read) {
        // The reply need not end in a zero within the reported length; nothing beyond it is read.
        text = capabilitiesReplyText(reinterpret_cast<const BYTE*>(reply.data()), length);
    }
    Sleep(kMonitorRestMs);
    return read ? VcpAnswer::Value : answerOf(error);
}

bool SDKVistaDrv::loadCapabilities(int)
{
    return true;
}

bool SDKVistaDrv::getDriverInfo(int, sDriverInfo* info)
{
    if (info == nullptr)
        return false;
    static constexpr char kApiName[] = "Vista API";
    static_assert(sizeof(kApiName) <= sizeof(info->apiName));
    std::memcpy(info->apiName, kApiName, sizeof(kApiName));
    info->ApiCode = kApiMonitorConfiguration;
    info->DriverCaps = kDriverCaps;
    return true;
}

bool SDKVistaDrv::reenumerate()
{
    enumerate();
    return true;
}

bool SDKVistaDrv::isReady()
{
    return ready_;
}

void SDKVistaDrv::enumerate()
{
    releaseMonitors();

    DISPLAY_DEVICEW adapter{};
    adapter.cb = sizeof(adapter);
    for (DWORD index = 0; EnumDisplayDevicesW(nullptr, index, &adapter, EDD_GET_DEVICE_INTERFACE_NAME); ++index) {
        const int adapterNumber = static_cast<int>(index) + 1;
        const bool onDesktop = (adapter.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP) != 0;
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        // The adapter's desktop monitor is the one that shows the point just inside its top
        // left corner.
        if (onDesktop && EnumDisplaySettingsW(adapter.DeviceName, ENUM_CURRENT_SETTINGS, &mode)) {
            const POINT inside{mode.dmPosition.x + 1, mode.dmPosition.y + 1};
            const HMONITOR desktopMonitor = MonitorFromPoint(inside, MONITOR_DEFAULTTONEAREST);
            DWORD count = 0;
            if (GetNumberOfPhysicalMonitorsFromHMONITOR(desktopMonitor, &count) && count > 0) {
                std::vector<PHYSICAL_MONITOR> physical(count);
                if (GetPhysicalMonitorsFromHMONITOR(desktopMonitor, count, physical.data()))
                    monitors_[adapterNumber] = std::move(physical);
                else
                    DebugPrint(L"Failed to call [GetPhysicalMonitorsFromHMONITOR]. Error code = %d.\n",
                               static_cast<int>(GetLastError()));
            }
        }
        adapter = DISPLAY_DEVICEW{};
        adapter.cb = sizeof(adapter);
    }
    if (!monitors_.empty())
        ready_ = true;
}

HANDLE SDKVistaDrv::monitorOf(int display) const
{
    const auto found = monitors_.find(display & 0xFFFF);
    if (found == monitors_.end())
        return nullptr;
    const std::vector<PHYSICAL_MONITOR>& physical = found->second;
    // One physical monitor serves every display of the adapter; of several, the display's
    // monitor number picks one.
    if (physical.size() == 1)
        return physical.front().hPhysicalMonitor;
    const unsigned monitorNumber = static_cast<unsigned>(display) >> 16;
    if (monitorNumber >= 1 && monitorNumber <= physical.size())
        return physical[monitorNumber - 1].hPhysicalMonitor;
    return nullptr;
}

void SDKVistaDrv::releaseMonitors()
{
    for (auto& [adapterNumber, physical] : monitors_)
        DestroyPhysicalMonitors(static_cast<DWORD>(physical.size()), physical.data());
    monitors_.clear();
}

} // namespace VMK
