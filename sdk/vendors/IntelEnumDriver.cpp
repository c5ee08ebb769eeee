/*
 * Connects to the Intel CUI server over COM and turns its monitors into CIntelDisplay objects.
 * LoadLib creates the server, takes its ICUIExternal8 interface, registers it in the global
 * interface table when one exists, and then enumerates. EnumerateDisplays walks the
 * desktop-attached Intel adapters and asks the server for each adapter's active monitors. Monitors
 * whose EDID can be read are kept with a vendor block holding the display number, monitor ID and
 * port. Later calls find a monitor through the display's block: GetEdid uses the display number to
 * index the monitor IDs, and AssignOutputName uses the port to look it up in m_ports.
 */
#include "IntelEnumDriver.h"

#include "IntelDisplay.h"
#include "SdkDebugLog.h"

#include <comdef.h>
#include <oleauto.h>

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace {

constexpr const char* kIntelEnumApiName = "INTEL API";
constexpr std::uint32_t kDriverCaps = 0x00E80423;
constexpr std::int32_t kChipId = 0xFACE;
constexpr int kEdidBlock = 128;
// Enumeration asks for 256 bytes: the base block and, at most, one extension.
constexpr int kIntelEdidReadSize = 256;
constexpr ULONG kEdidRecordSize = 268;
// {897843AE-998A-4EEC-A21E-EA642B4490EC}
constexpr GUID kEdidRecord = {0x897843AE, 0x998A, 0x4EEC, {0xA2, 0x1E, 0xEA, 0x64, 0x2B, 0x44, 0x90, 0xEC}};

// The record the server fills with one EDID block.
struct sCuiEdidData {
    // A 12-byte header (monitor, block index, reserved) followed by 256 data bytes gives the 268
    // bytes the server expects.
    std::uint32_t monitorId;
    std::uint32_t block;
    std::uint32_t reserved;
    std::uint8_t data[256];
};
static_assert(sizeof(sCuiEdidData) == kEdidRecordSize, "the EDID record is 268 bytes");

// The device's vendor digits ("8086" of "PCI\VEN_8086&DEV_..."), or 0 when not Intel.
std::int32_t intelVendorOf(const char* deviceId)
{
    // Five characters, so the four copied digits stay NUL-terminated.
    char vendor[5] = {};
    // IDs shorter than 12 characters leave the vendor empty and return 0.
    if (std::strlen(deviceId) >= 12)
        std::memcpy(vendor, deviceId + 8, 4);
    DebugLog("[CIntelDriver::IsIntelAdapter] card vendor is \"%s\".\n", vendor);
    if (_stricmp(vendor, "8088") == 0)
        return 0x8088;
    if (_stricmp(vendor, "8086") == 0)
        return 0x8086;
    return 0;
}

// The device name as an automation string in the thread's code page; raises E_OUTOFMEMORY.
BSTR toBstr(const char* text)
{
    // The length counts the terminating NUL, because the input length is -1.
    const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, nullptr, 0);
    if (length <= 0)
        throw _com_error(E_OUTOFMEMORY);
    // Allocates one character fewer than the count; SysAllocStringLen adds its own terminator.
    BSTR converted = SysAllocStringLen(nullptr, static_cast<UINT>(length - 1));
    if (!converted)
        throw _com_error(E_OUTOFMEMORY);
    MultiByteToWideChar(CP_THREAD_ACP, 0, text, -1, converted, length);
    return converted;
}

// Frees the string when enumerateDevice returns or throws.
struct BstrOwner {
    BSTR text;
    ~BstrOwner() { SysFreeString(text); }
};

} // namespace

CIntelEnumDriver::CIntelEnumDriver()
{
    // S_FALSE, returned when the thread was already initialised, also counts as success and must
    // still be balanced by CoUninitialize.
    const HRESULT result = CoInitialize(nullptr);
    m_comInitialized = SUCCEEDED(result);
    if (!m_comInitialized)
        DebugLog("[CIntelEnumDriver::CIntelEnumDriver] CoInitialize failed\n");
    SetApiCode(kApiIntelCui);
    SetApiName(kIntelEnumApiName);
}

CIntelEnumDriver::~CIntelEnumDriver()
{
    // The table's registration is revoked before m_cui drops its own reference.
    releaseInterfaceTable();
    if (m_cui)
        m_cui->Release();
    if (m_comInitialized)
        CoUninitialize();
}

void CIntelEnumDriver::check(HRESULT result)
{
    // Failures become _com_error, which EnumerateDisplays catches for each device.
    if (FAILED(result))
        throw _com_error(result);
}

CIntelDisplay* CIntelEnumDriver::intelDisplayOf(VMKSDK::IDisplay* display)
{
    // Null for a display that is not an Intel display, and blockOf then reports false.
    return dynamic_cast<CIntelDisplay*>(display);
}

bool CIntelEnumDriver::blockOf(VMKSDK::IDisplay* display, sIntelVendorInfo& block)
{
    CIntelDisplay* intel = intelDisplayOf(display);
    if (!intel)
        return false;
    block = intel->VendorBlock();
    return true;
}

ICUIExternal8* CIntelEnumDriver::AcquireInterface()
{
    if (!m_cui)
        return nullptr;
    // Both paths hand the caller a reference of its own: GetInterfaceFromGlobal returns an
    // AddRef'd pointer, and the fallback AddRefs m_cui.
    if (m_interfaceTable && m_cookie) {
        ICUIExternal8* local = nullptr;
        if (SUCCEEDED(m_interfaceTable->GetInterfaceFromGlobal(m_cookie, IID_ICUIExternal8,
                                                               reinterpret_cast<void**>(&local))))
            return local;
        DebugLog("[CIntelDriver::SetInterface] Failed to initialize Intel interface pointer\n");
        return nullptr;
    }
    m_cui->AddRef();
    return m_cui;
}

void CIntelEnumDriver::releaseInterfaceTable()
{
    if (!m_interfaceTable)
        return;
    if (m_cookie)
        m_interfaceTable->RevokeInterfaceFromGlobal(m_cookie);
    m_cookie = 0;
    m_interfaceTable->Release();
    m_interfaceTable = nullptr;
}

bool CIntelEnumDriver::LoadLib()
{
    // Drops any earlier connection so that a second load starts fresh.
    UnloadLib();
    if (FAILED(CLSIDFromProgID(L"IgfxExt.CUIExternal", &m_classId))) {
        DebugLog("[CIntelEnumDriver::LoadLib] Failed to find IgfxExt.CUIExternal\n");
        return false;
    }
    IUnknown* server = nullptr;
    if (FAILED(CoCreateInstance(m_classId, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER,
                                IID_IUnknown, reinterpret_cast<void**>(&server)))) {
        DebugLog("[CIntelEnumDriver::LoadLib] Failed to find Intel Common User Interface API\n");
        return false;
    }
    // The IUnknown is released whatever the query returns; m_cui holds the reference the query
    // gave.
    const HRESULT queried = server->QueryInterface(IID_ICUIExternal8, reinterpret_cast<void**>(&m_cui));
    server->Release();
    if (FAILED(queried)) {
        m_cui = nullptr;
        DebugLog("[CIntelDriver::ConnetToIntelAPI] Failed to find Interface: ICUIExternal8\n");
        return false;
    }
    // Revokes the previous registration before a new table and cookie replace it.
    releaseInterfaceTable();
    // Without the table the driver still works on this thread.
    if (SUCCEEDED(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                                   IID_IGlobalInterfaceTable, reinterpret_cast<void**>(&m_interfaceTable)))) {
        if (FAILED(m_interfaceTable->RegisterInterfaceInGlobal(m_cui, IID_ICUIExternal8, &m_cookie))) {
            m_cookie = 0;
            return false;
        }
    }
    // Succeeds only when at least one monitor with a readable EDID was found.
    return EnumerateDisplays() != 0;
}

bool CIntelEnumDriver::UnloadLib()
{
    if (!m_cui)
        return false;
    m_cui->Release();
    m_cui = nullptr;
    return true;
}

void CIntelEnumDriver::enumerateDevice(const char* deviceName, std::uint32_t cardNumber, int& displayNumber)
{
    BstrOwner name{toBstr(deviceName)};
    // Monitor indices are asked for in turn until the server answers anything other than S_OK.
    for (ULONG k = 0;; ++k) {
        ULONG monitorId = 0;
        ULONG second = 0;
        if (m_cui->EnumActiveDevices(name.text, k, &monitorId, &second) != S_OK)
            return;
        sIntelVendorInfo block{};
        // Display numbers run on across all devices, starting from 1.
        block.displayNumber = displayNumber++;
        block.enumValue = second;
        block.monitorId = monitorId;
        // The block is zeroed: a name that fills it still ends in a NUL.
        std::strncpy(block.deviceName, deviceName, sizeof block.deviceName - 1);
        // Pushed before GetEdid, because GetEdid finds the ID at index displayNumber - 1, which is
        // this entry.
        m_monitorIds.push_back(monitorId);
        // Card in the low 16 bits and 1-based monitor index above them: card 2, k 0 gives 0x10002.
        block.displayPort = static_cast<std::int32_t>(cardNumber + 0x10000u * (k + 1));

        auto display = std::make_shared<CIntelDisplay>();
        display->SetDriver(this);
        display->SetVendorInfo(&block, sizeof block);
        DebugLog("[CIntelDriver::EnumerateDisplays] EnumActiveDevices OK: Device Name:%s enumIndex:%d "
                 "MonitorId:0x%x\r\n",
                 deviceName, static_cast<int>(k + 1), static_cast<unsigned>(monitorId));
        unsigned char edid[kIntelEdidReadSize] = {};
        int size = kIntelEdidReadSize;
        // Reads through the display just made, whose block already holds the display number that
        // GetEdid needs.
        if (!GetEdid(display.get(), edid, &size)) {
            // Only this monitor is lost; the device's later monitors are still asked for.
            DebugLog("[CIntelDriver::EnumerateDisplays] Failed to get edid for %s enumIndex:%d MonitorId:0x%x\r\n",
                     deviceName, static_cast<int>(k + 1), static_cast<unsigned>(monitorId));
            // The ID and the display number stay used, so later monitors keep their numbers
            // aligned with m_monitorIds.
            continue;
        }
        // Only the 128-byte base block goes into the vendor block, so the block is set again to
        // carry it.
        std::memcpy(block.edid, edid, kEdidBlock);
        display->SetVendorInfo(&block, sizeof block);
        m_ports[static_cast<std::uint32_t>(block.displayPort)] = block;
        display->SetDeviceName(deviceName);
        m_deviceNames.emplace_back(deviceName);
        // Starts each enumerated monitor with an empty capabilities string.
        m_capStrings[monitorId] = "";
        display->SetHandle(static_cast<DWORD>(block.displayNumber));
        AddDisplay(static_cast<std::uint32_t>(block.displayPort), display);
    }
}

int CIntelEnumDriver::EnumerateDisplays()
{
    // The lock is held for the whole enumeration, including the GetEdid calls made from
    // enumerateDevice.
    Lock();
    CAutoUnlock unlock(this);
    DebugLog("[CIntelDriver::EnumerateDisplays] Entering EnumerateDisplays.\r\n");
    // Every list is cleared first, so a repeated call rebuilds from nothing.
    m_ports.clear();
    m_monitorIds.clear();
    m_cards.clear();
    m_deviceNames.clear();
    m_capStrings.clear();
    ClearDisplays();
    if (!m_cui) {
        std::printf("[CIntelDriver::EnumerateDisplays] Failed to find %s.\r\n", kIntelEnumApiName);
        return 0;
    }
    int displayNumber = 1;
    std::uint32_t cardNumber = 1;
    DISPLAY_DEVICEA device{};
    device.cb = sizeof device;
    // The structure is zeroed and its size set again before each call, as EnumDisplayDevicesA
    // needs cb filled in.
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &device, 0); ++i, device = {}, device.cb = sizeof device) {
        if (!(device.StateFlags & DISPLAY_DEVICE_ATTACHED_TO_DESKTOP))
            continue;
        const std::int32_t vendor = intelVendorOf(device.DeviceID);
        if (!vendor)
            continue;
        sCardInfo card{};
        card.PciID = vendor;
        card.ChipID = kChipId;
        m_cards.push_back(card);
        try {
            // A COM error ends only this device's monitors; the other devices are still walked.
            enumerateDevice(device.DeviceName, cardNumber, displayNumber);
        } catch (const _com_error& error) {
            DebugLog("[CIntelDriver::EnumerateDisplays] Intel API error 0x%08X on %s\n",
                     static_cast<unsigned>(error.Error()), device.DeviceName);
        }
        // The card number advances even when the device failed, so port values follow the adapter
        // order.
        ++cardNumber;
    }
    // Counts only monitors whose EDID was read, since only those were put into m_ports.
    m_displayCount = static_cast<int>(m_ports.size());
    DebugLog("[CIntelDriver::EnumerateDisplays] Exiting EnumerateDisplays. Supported Displays: %d\r\n",
             m_displayCount);
    // The monitor-configuration fallback's list, when it has none yet.
    CDriver::EnumerateDisplays();
    return m_displayCount > 0 ? 1 : 0;
}

bool CIntelEnumDriver::GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    sIntelVendorInfo block{};
    if (!blockOf(display, block) || !buffer || !size)
        return false;
    if (!m_cui) {
        DebugLog("[IntelDriver::GetEdidData] GetEdid is not supported.\n");
        return false;
    }
    // A negative size is treated as no room.
    const int capacity = std::max(*size, 0);
    try {
        // A display number of 0 wraps to a huge index, which at() rejects like any other unknown
        // number.
        const std::uint32_t monitorId = m_monitorIds.at(static_cast<size_t>(block.displayNumber - 1));
        sCuiEdidData record{};
        record.monitorId = monitorId;
        ULONG error = 0;
        GUID guid = kEdidRecord;
        // The record's block index is 0 here, so this call reads the base block.
        const HRESULT base = m_cui->GetDeviceData(&guid, kEdidRecordSize, reinterpret_cast<BYTE*>(&record), &error);
        if (FAILED(base)) {
            DebugLog("[CIntelDriver::GetEdidData] failed to access Intel API. Error code: 0x%04X.\n",
                     static_cast<unsigned>(error));
            return false;
        }
        // Room below 128 bytes receives only the first `capacity` bytes of the base block.
        int written = std::min(capacity, kEdidBlock);
        std::memcpy(buffer, record.data, static_cast<size_t>(written));
        // EDID byte 126 holds the number of extension blocks that follow.
        const int extensions = record.data[126];
        // Extensions are read only while a whole block still fits: with 256 bytes of room and 3
        // extensions, only block 1 is read.
        for (int n = 1; n <= extensions && written + kEdidBlock <= capacity; ++n) {
            sCuiEdidData extension{};
            extension.monitorId = monitorId;
            extension.block = static_cast<std::uint32_t>(n);
            if (FAILED(m_cui->GetDeviceData(&guid, kEdidRecordSize, reinterpret_cast<BYTE*>(&extension), &error)))
                break;
            std::memcpy(buffer + written, extension.data, kEdidBlock);
            written += kEdidBlock;
        }
        *size = written;
        return true;
    } catch (const std::out_of_range& error) {
        DebugLog("[IntelDriver::GetEdidData] Invalid Monitor ID(%s): %X\n", error.what(),
                 static_cast<unsigned>(block.displayNumber));
        return false;
    }
}

bool CIntelEnumDriver::GetCardInfo(int index, sCardInfo* card)
{
    if (!card)
        return false;
    if (!m_cui || m_cards.empty()) {
        DebugLog("[CIntelDriver::GetCardInfo] call failed.\n");
        card->cardCount = 0;
        return false;
    }
    card->cardCount = static_cast<std::int32_t>(m_cards.size());
    // Card indices are 1-based; 0 and negative values give the first card.
    const size_t position = index >= 1 ? static_cast<size_t>(index - 1) : 0;
    try {
        const sCardInfo& found = m_cards.at(position);
        card->PciID = found.PciID;
        card->ChipID = found.ChipID;
        return true;
    } catch (const std::out_of_range& error) {
        DebugLog("[IntelDriver::GetCardInfo] Invalid Card ID(%s): %X\n", error.what(), static_cast<unsigned>(index));
        return false;
    }
}

int CIntelEnumDriver::fillDriverInfo(sDriverInfo* info, const char* apiName)
{
    if (!info)
        return 0;
    std::memset(info->apiName, 0, sizeof info->apiName);
    std::strncpy(info->apiName, apiName, sizeof info->apiName - 1);
    info->ApiCode = kApiIntelCui;
    info->DriverCaps = kDriverCaps;
    if (info->version == 4)
        std::memset(reinterpret_cast<unsigned char*>(info) + 64, 0, sizeof(sDriverInfo) - 64);
    return 1;
}

int CIntelEnumDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kIntelEnumApiName);
}

bool CIntelEnumDriver::AssignOutputName(VMKSDK::IDisplay* display, const char*)
{
    sIntelVendorInfo block{};
    // True only for displays whose EDID was read during enumeration, since only those were stored
    // in m_ports.
    return blockOf(display, block) && m_ports.count(static_cast<std::uint32_t>(block.displayPort)) != 0;
}
