// The Intel colour driver's views: clone and extended configurations of two displays.
#include "IntelNODDCDriver.h"

#include "SdkDebugLog.h"

#include <comdef.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The view modes as the server reports them: 1 single, 3 clone, 5 extended.
constexpr const char* kIntelNoDdcApiName = "INTEL NODDC API";
constexpr std::uint32_t kModeSingle = 1;
constexpr std::uint32_t kModeClone = 3;
constexpr std::uint32_t kModeExtended = 5;
constexpr std::uint32_t kDualDisplayKind = 5;
constexpr const wchar_t* kFirstSource = L"\\\\.\\Display1";

// Text into a record's UTF-16LE name field, cut to fit with its terminator.
template <size_t N>
void putName(std::uint16_t (&field)[N], const char* text)
{
    // At most N-1 characters are copied, so a zero-initialised field keeps its terminator. Each
    // byte is widened unchanged.
    for (size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = static_cast<unsigned char>(text[i]);
}

template <size_t N>
void putName(std::uint16_t (&field)[N], const wchar_t* text)
{
    for (size_t i = 0; i + 1 < N && text[i]; ++i)
        field[i] = static_cast<std::uint16_t>(text[i]);
}

} // namespace

// Fills the table with zeros: 4913 entries of 4 bytes, 19652 bytes in all.
CIntelNODDCDriver::CIntelNODDCDriver() : m_lut(kLutBytes, 0)
{
    SetApiName(kIntelNoDdcApiName);
}

int CIntelNODDCDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kIntelNoDdcApiName);
}

bool CIntelNODDCDriver::GetViewClone(VMKSDK::IDisplay*, bool* cloned)
{
    Lock();
    // The guard unlocks on every return, including the early ones and the catch path.
    CAutoUnlock unlock(this);
    if (!m_cui || !cloned)
        return false;
    IntelCui::sCuiViewMode view{};
    view.size = sizeof view;
    putName(view.deviceName, kFirstSource);
    GUID guid = IntelCui::kViewModeGuid;
    ULONG error = 0;
    try {
        // check turns a negative HRESULT into _com_error; `error` holds the server's own code for
        // the log.
        check(m_cui->GetCurrentViewMode(&guid, sizeof view, reinterpret_cast<BYTE*>(&view), &error));
    } catch (const _com_error&) {
        DebugLog("[IntelNODDCDriver::GetViewClone] failed to get current view mode (%d).\n", static_cast<int>(error));
        return false;
    }
    *cloned = view.mode == kModeClone;
    return true;
}

int CIntelNODDCDriver::SetViewClone(VMKSDK::IDisplay* display)
{
    // Byte 0 = 1 asks for clone; byte 1 = 0 gives no preferred first display.
    static constexpr unsigned char kCloneWithoutPreference[] = {1, 0};
    return SetViewClone(display, kCloneWithoutPreference, sizeof kCloneWithoutPreference);
}

bool CIntelNODDCDriver::readCloneConfig(IntelCui::sCuiCloneConfig& config, HRESULT& result, const char* failure)
{
    config = {};
    GUID guid = IntelCui::kCloneGuid;
    ULONG error = 0;
    // The HRESULT is passed back so the caller can tell S_OK from other success codes.
    result = m_cui->GetDeviceData(&guid, sizeof config, reinterpret_cast<BYTE*>(&config), &error);
    if (FAILED(result)) {
        DebugLog(failure, static_cast<int>(error));
        return false;
    }
    return true;
}

int CIntelNODDCDriver::SetViewClone(VMKSDK::IDisplay*, const unsigned char* buffer, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    if (!m_cui || !buffer || length < 2)
        return 0;
    static constexpr const char* kReadFailure = "[IntelNODDCDriver::SetViewClone] faile to get curent view mode (%d).\n";
    IntelCui::sCuiCloneConfig config{};
    HRESULT result = S_OK;
    if (!readCloneConfig(config, result, kReadFailure))
        return 0;
    // A single view has only one display to configure. Both are activated first, then given 100 ms
    // before the configuration is read again.
    if (config.mode == kModeSingle) {
        if (!activateDualDisplays())
            return 0;
        Sleep(kDualDisplaySettleMs);
        if (!readCloneConfig(config, result, kReadFailure))
            return 0;
    }
    // Only an exact S_OK is accepted, and a view that is still single is rejected.
    if (result != S_OK || config.mode == kModeSingle)
        return 0;
    config.mode = buffer[0] != 0 ? kModeClone : kModeExtended;
    // Its return value is not checked; every path of initCloneSettings returns 1.
    initCloneSettings(config, buffer[1]);
    GUID guid = IntelCui::kCloneGuid;
    ULONG error = 0;
    return m_cui->SetDeviceData(&guid, sizeof config, reinterpret_cast<BYTE*>(&config), &error) == S_OK ? 1 : 0;
}

bool CIntelNODDCDriver::activateDualDisplays()
{
    static constexpr const char* kFailure = "[IntelNODDCDriver::ActivateDualDisplays] failed to activate dual display (%d).\n";
    IntelCui::sCuiDisplayList list{};
    GUID listGuid = IntelCui::kDisplayListGuid;
    ULONG error = 0;
    if (FAILED(m_cui->GetDeviceData(&listGuid, sizeof list, reinterpret_cast<BYTE*>(&list), &error))) {
        DebugLog(kFailure, static_cast<int>(error));
        return false;
    }
    // Bounding the count by the array length means a larger server count cannot index past
    // `entries`.
    const size_t count = std::min<size_t>(list.count, std::size(list.entries));
    size_t entry = 0;
    while (entry < count && list.entries[entry].kind != kDualDisplayKind)
        ++entry;
    if (entry == count)
        return false;

    IntelCui::sCuiDualDisplay dual{};
    int named = 0;
    DISPLAY_DEVICEA adapter{};
    adapter.cb = sizeof adapter;
    // The first two adapters that report a monitor at index 0 become the two halves, in
    // enumeration order.
    for (DWORD i = 0; named < 2 && EnumDisplayDevicesA(nullptr, i, &adapter, 0); ++i) {
        DISPLAY_DEVICEA monitor{};
        monitor.cb = sizeof monitor;
        if (EnumDisplayDevicesA(adapter.DeviceName, 0, &monitor, 0))
            putName(dual.halves[named++].deviceName, adapter.DeviceName);
        // The structure is cleared and its cb set again before each call.
        adapter = {};
        adapter.cb = sizeof adapter;
    }
    if (named < 2)
        return false;
    for (int half = 0; half < 2; ++half) {
        IntelCui::sCuiDualDisplayHalf& part = dual.halves[half];
        part.size = sizeof part;
        part.kind = kDualDisplayKind;
        part.value1 = list.entries[entry].value1;
        part.one = 1;
        // Both halves carry value1 of the found entry. The first half takes value1 as its value,
        // the second value2.
        part.value = half == 0 ? list.entries[entry].value1 : list.entries[entry].value2;
    }
    GUID dualGuid = IntelCui::kDualDisplayGuid;
    if (m_cui->ActivateDualDisplays(&dualGuid, sizeof dual, reinterpret_cast<BYTE*>(&dual), &error) != S_OK) {
        DebugLog(kFailure, static_cast<int>(error));
        return false;
    }
    return true;
}

void CIntelNODDCDriver::chooseCloneMode(IntelCui::sCuiCloneConfig& config)
{
    auto modes = std::make_unique<IntelCui::sCuiGraphicsModes>();
    modes->three = 3;
    modes->firstMonitorId = config.displays[0].monitorId;
    modes->secondMonitorId = config.displays[1].monitorId;
    modes->one = 1;
    GUID guid = IntelCui::kGraphicsModesGuid;
    ULONG error = 0;
    std::uint32_t width = kFallbackCloneWidth;
    std::uint32_t height = kFallbackCloneHeight;
    // If the query fails, or it reports no modes, both displays get the 1024x768 fallback.
    if (FAILED(m_cui->GetDeviceData(&guid, sizeof *modes, reinterpret_cast<BYTE*>(modes.get()), &error))) {
        DebugLog("[IntelNODDCDriver::InitCloneSettings] Faile to get supported graphics modes. Error code = %d.\n",
                 static_cast<int>(error));
    } else {
        // Both displays show one picture: the largest mode they share.
        const size_t count = std::min<size_t>(modes->count, std::size(modes->modes));
        std::uint64_t bestArea = 0;
        for (size_t i = 0; i < count; ++i) {
            // The product is taken in 64 bits, so two 32-bit sizes cannot overflow. For example,
            // 1920x1080 (2073600) beats 1280x1024 (1310720). On equal areas the earlier mode
            // stays, since the test is strict.
            const std::uint64_t area = std::uint64_t{modes->modes[i].width} * modes->modes[i].height;
            if (area > bestArea) {
                bestArea = area;
                width = modes->modes[i].width;
                height = modes->modes[i].height;
            }
        }
    }
    for (IntelCui::sCuiDisplayDescriptor& display : config.displays) {
        display.width = width;
        display.height = height;
    }
}

int CIntelNODDCDriver::initCloneSettings(IntelCui::sCuiCloneConfig& config, unsigned char order)
{
    // Any mode other than extended becomes clone, sized by chooseCloneMode.
    if (config.mode != kModeExtended) {
        config.mode = kModeClone;
        chooseCloneMode(config);
        return 1;
    }
    // Order 0 keeps the server's display order and rectangles.
    if (order == 0)
        return 1;
    // If the server reports 2 for the first display, position is 1, otherwise 2. When `order`
    // differs, the displays swap; for example, position 1 with order 2 swaps them.
    const int position = queryAttachedDisplay(config.displays[0].monitorId) == 2 ? 1 : 2;
    if (order != position)
        std::swap(config.displays[0], config.displays[1]);
    IntelCui::sCuiDisplayDescriptor& first = config.displays[0];
    IntelCui::sCuiDisplayDescriptor& second = config.displays[1];
    first.left = 0;
    first.right = first.width;
    first.top = 0;
    first.bottom = first.height;
    // The second display starts where the first ends. For example, widths 1920 and 1280 give
    // 0..1920 and 1920..3200.
    second.left = first.width;
    second.right = first.width + second.width;
    second.top = 0;
    second.bottom = second.height;
    return 1;
}

ULONG CIntelNODDCDriver::queryAttachedDisplay(ULONG monitorId)
{
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    // Only adapters attached to the desktop are searched. The structure is cleared after each
    // pass.
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i, device = {}, device.cb = sizeof device) {
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        wchar_t wide[sizeof device.DeviceName] = {};
        for (size_t c = 0; c + 1 < std::size(wide) && device.DeviceName[c]; ++c)
            wide[c] = static_cast<unsigned char>(device.DeviceName[c]);
        BSTR name = SysAllocString(wide);
        if (!name)
            continue;
        // The server's entries are read by increasing index until a call does not return S_OK.
        for (ULONG index = 0;; ++index) {
            ULONG first = 0;
            ULONG second = 0;
            ULONG third = 0;
            if (m_cui->GetAttachableDevices(name, index, &first, &second, &third) != S_OK)
                break;
            if (first == monitorId) {
                SysFreeString(name);
                // The second value of the first matching entry is returned. The result is 0 when
                // no adapter lists the monitor.
                return second;
            }
        }
        SysFreeString(name);
    }
    return 0;
}
