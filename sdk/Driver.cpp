/*
 * Gives every display driver its shared base behaviour. The transport and probe operations answer
 * false or 0 here, so a family that does not override one reports failure. ClearDisplays and
 * AddDisplay take the driver lock before changing the shared display system map. The
 * monitor-configuration fallback resolves a display's device name to a physical monitor through
 * the VistaDDC map, calls the Windows API under a MonitorConfigurationGuard, and then pauses after
 * every call.
 */
#include "Driver.h"

#include "CapabilitiesLimit.h"
#include "LowLevelMonitorConfiguration.h"
#include "MonitorConfigurationLock.h"
#include "VMKDisplaySystem.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kDriverDeviceNameCapacity = 200;

int copyName(const std::string& name, char* buffer, int size)
{
    if (buffer && size > 0)
        std::snprintf(buffer, size, "%s", name.c_str());
    // Answers 1 even when nothing was copied, for a null buffer or a size of 0; a longer name is
    // cut to size - 1 characters and terminated.
    return 1;
}

} // namespace

CDriver::CDriver() : m_vista(std::make_unique<VistaDDC>())
{
    MonitorConfigurationLock();
}

CDriver::~CDriver() = default;

int CDriver::EnumerateDisplays()
{
    // The map is enumerated only once; VistaReenumerate clears the flag to force another pass.
    if (!m_vista->IsEnumerated())
        m_vista->Enumerate();
    return 1;
}

int CDriver::GetApiName(char* buffer, int size) const
{
    return copyName(m_apiName, buffer, size);
}

int CDriver::GetAltName(char* buffer, int size) const
{
    return copyName(m_altName, buffer, size);
}

bool CDriver::SendCommand(VMKSDK::IDisplay*, const unsigned char*, int)
{
    return false;
}

bool CDriver::SendCommandNoCrc(VMKSDK::IDisplay*, const unsigned char*, int)
{
    return false;
}

bool CDriver::SendCommandRaw(VMKSDK::IDisplay*, const unsigned char*, int)
{
    return false;
}

int CDriver::SetOutputValue1(VMKSDK::IDisplay*, int)
{
    return 0;
}

int CDriver::SetOutputValue2(VMKSDK::IDisplay*, int)
{
    return 0;
}

bool CDriver::AssignOutputName(VMKSDK::IDisplay*, const char*)
{
    return false;
}

bool CDriver::GetViewClone(VMKSDK::IDisplay*, bool*)
{
    return false;
}

int CDriver::SetViewClone(VMKSDK::IDisplay*)
{
    return 0;
}

bool CDriver::GetData(VMKSDK::IDisplay*, unsigned char*, int)
{
    return false;
}

int CDriver::DumpServiceReply(VMKSDK::IDisplay*, unsigned char*, int)
{
    return 0;
}

int CDriver::DetectDDC(VMKSDK::IDisplay*)
{
    return 0;
}

int CDriver::AttachToDisplays(VMKSDK::IDisplay*)
{
    return 0;
}

int CDriver::GetCapStringSize(VMKSDK::IDisplay*, int*)
{
    return 0;
}

int CDriver::GetCapString(VMKSDK::IDisplay*, char*)
{
    return 0;
}

int CDriver::ClearDisplays()
{
    Lock();
    CAutoUnlock unlock(this);
    // Without a display system there is nothing to remove, and the answer is still 1.
    if (g_displaySystem)
        g_displaySystem->RemoveDisplaysOfType(GetDriverType());
    return 1;
}

int CDriver::AddDisplay(std::uint32_t port, std::shared_ptr<VMKSDK::IDisplay> display)
{
    Lock();
    CAutoUnlock unlock(this);
    if (g_displaySystem && display) {
        // The family goes in the high half: port MakeDisplayPort(1, 2) = 0x20001 of an AMD display
        // (type 2) gives key 0x0000000200020001.
        const DisplayKey key = MakeDisplayKey(port, display->GetDriverType());
        g_displaySystem->InsertDisplay(key, std::move(display));
    }
    return 1;
}

int CDriver::GetDisplayCount() const
{
    return g_displaySystem ? g_displaySystem->DisplayCount() : 0;
}

std::string CDriver::deviceNameOf(VMKSDK::IDisplay* display)
{
    char name[kDriverDeviceNameCapacity] = {};
    if (!display || !display->GetDeviceName(name, sizeof name))
        return {};
    // strnlen keeps the copy inside the buffer even when the name fills all 200 bytes without a
    // terminator.
    return std::string(name, strnlen(name, sizeof name));
}

HANDLE CDriver::physicalMonitorOf(VMKSDK::IDisplay* display) const
{
    if (!m_vista->IsEnumerated())
        return nullptr;
    const std::string name = deviceNameOf(display);
    return name.empty() ? nullptr : m_vista->PhysicalMonitor(name.c_str());
}

bool CDriver::VistaIsDDCSupported(VMKSDK::IDisplay* display)
{
    if (!m_vista->IsEnumerated())
        return false;
    const std::string name = deviceNameOf(display);
    return !name.empty() && m_vista->IsDDCSupported(name.c_str());
}

int CDriver::VistaReenumerate()
{
    m_vista->ClearEnumerated();
    return m_vista->Enumerate();
}

bool CDriver::VistaSetVCPFeature(VMKSDK::IDisplay* display, BYTE code, DWORD value)
{
    // The guard is held through the lookup, the call and the pause, so one monitor-configuration
    // exchange runs at a time.
    MonitorConfigurationGuard guard;
    const HANDLE monitor = physicalMonitorOf(display);
    if (!monitor)
        return false;
    const BOOL set = SetVCPFeature(monitor, code, value);
    // The pause follows failed calls too, so the bus is paced either way.
    Sleep(kMonitorConfigurationPauseMs);
    return set != FALSE;
}

bool CDriver::VistaGetVCPFeature(VMKSDK::IDisplay* display, BYTE code, int* type, DWORD* maximum, DWORD* current)
{
    MonitorConfigurationGuard guard;
    const HANDLE monitor = physicalMonitorOf(display);
    if (!monitor)
        return false;
    DWORD currentValue = 0, maximumValue = 0;
    // No type output is requested, so the reported type is always 0.
    const BOOL read = GetVCPFeatureAndVCPFeatureReply(monitor, code, nullptr, &currentValue, &maximumValue);
    Sleep(kMonitorConfigurationPauseMs);
    // A failed read reports 0 for the maximum and the current value rather than leaving stale
    // values.
    if (!read) {
        currentValue = 0;
        maximumValue = 0;
    }
    if (type)
        *type = 0;
    if (maximum)
        *maximum = maximumValue;
    if (current)
        *current = currentValue;
    return read != FALSE;
}

bool CDriver::VistaGetCapabilities(VMKSDK::IDisplay* display, char* text, int capacity)
{
    if (!text || capacity <= 0)
        return false;
    MonitorConfigurationGuard guard;
    const HANDLE monitor = physicalMonitorOf(display);
    if (!monitor)
        return false;
    // Asking for the length first would read the whole string from the monitor twice: one
    // request with room for the longest string the SDK takes reads it once.
    std::vector<char> reply(kCapabilitiesTextLimit + 1, 0);
    // The Windows call fills at most the buffer it is given, whose size is the SDK's text limit
    // plus one byte for the terminator.
    const BOOL read = CapabilitiesRequestAndCapabilitiesReply(monitor, reply.data(), static_cast<DWORD>(reply.size()));
    Sleep(kMonitorConfigurationPauseMs);
    if (!read)
        return false;
    // The whole text or nothing: a cut string would lose the codes listed last.
    const size_t textLength = strnlen(reply.data(), reply.size());
    // The terminator needs its own byte: with a capacity of 100, a 99-character string fits and a
    // 100-character string fails.
    if (textLength >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(text, reply.data(), textLength);
    text[textLength] = 0;
    return true;
}

bool CDriver::VistaGetDriverInfo(VMKSDK::IDisplay* display, sDriverInfo* info)
{
    if (!info || !m_vista->IsEnumerated() || deviceNameOf(display).empty())
        return false;
    // The record is zeroed first, so any field not set below reads as 0 and the name is always
    // terminated within apiName.
    std::memset(info, 0, sizeof *info);
    std::snprintf(info->apiName, sizeof info->apiName, "%s", "Vista API");
    info->ApiCode = kApiMonitorConfiguration;
    info->DriverCaps = kDriverCapsMonitorConfiguration;
    return true;
}
