#include "SDKNativeDrv.h"

#include "DTDisplayFamilies.h"
#include "DisplayIdBinding.h"
#include "SdkCapabilitiesKey.h"

#include <CapabilitiesClosure.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <RegistryHelpers.h>
#include <VMKDisplaySystem.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace VMK {

namespace {

// Enumerate with the drivers' plain names (no DDC/CI suffix).
constexpr int kAnyDdcMode = 0;
constexpr int kCapabilitiesValueNameLength = sizeof(kSdkCapabilitiesValue);

class SectionGuard {
public:
    explicit SectionGuard(CRITICAL_SECTION& section) : m_section(section) { EnterCriticalSection(&m_section); }
    ~SectionGuard() { LeaveCriticalSection(&m_section); }
    SectionGuard(const SectionGuard&) = delete;
    SectionGuard& operator=(const SectionGuard&) = delete;

private:
    CRITICAL_SECTION& m_section;
};

// The capabilities text the wrapper holds now: at most its buffer, up to its first zero byte.
std::string capabilitiesOf(DTDisplay& wrapper, bool& read)
{
    std::vector<char> buffer(DTDisplay::kCapabilitiesSize, 0);
    int length = DTDisplay::kCapabilitiesSize;
    read = wrapper.GetCapString(buffer.data(), &length) != FALSE;
    if (!read)
        return {};
    return std::string(buffer.data(), strnlen(buffer.data(), static_cast<size_t>(length)));
}

// Whether the open key holds a non-empty capabilities value.
bool holdsCapabilities(HKEY key)
{
    std::string text;
    return ReadRegistryText(key, kSdkCapabilitiesValue, text) == ERROR_SUCCESS && !text.empty();
}

// The stored capabilities value; empty without a key or a value.
std::string storedCapabilities(HKEY key)
{
    std::string text;
    if (key == nullptr || ReadRegistryText(key, kSdkCapabilitiesValue, text) != ERROR_SUCCESS)
        return {};
    return text;
}

// A stored string whose VCP list does not close was cut (earlier versions cut strings at 1023,
// 1024 or 2048 characters and stored them so, and kept one the monitor ended too soon): it is
// read from the monitor again. One whose list closes is whole, whatever its other parentheses
// do: firmware that leaves its outermost one open sends it so every time.
bool looksCut(const std::string& text)
{
    return !IsWholeCapabilities(text);
}

// The monitor's identity across enumerations: its EDID.
std::string monitorOf(DTDisplay& wrapper)
{
    BYTE edid[DTDisplay::kEdidSize] = {};
    int length = DisplayIdBinding::kEdidSize;
    wrapper.GetEdid(edid, &length);
    return std::string(reinterpret_cast<const char*>(edid), DisplayIdBinding::kEdidSize);
}

} // namespace

SDKNativeDrv::SDKNativeDrv(IProduct* product, Serves serves) : m_product(product), m_serves(std::move(serves))
{
    InitializeCriticalSectionAndSpinCount(&m_section, kSpinCount);
    m_system = new (std::nothrow) CVMKDisplaySystem;
    if (m_system == nullptr) {
        std::fputs("Factory did not return valid instance for VMKDisplaySystem!\n", stderr);
        m_ready = false;
        return;
    }
    // The SDK's drivers add their displays to the process's display system.
    g_displaySystem = m_system;
    m_system->Initialize("SDK");
    // Brought in for some displays only: the monitors another back end serves are not asked
    // whether they speak DDC/CI, which that back end knows.
    m_system->DetectDdcOnFirstRequest(static_cast<bool>(m_serves));
    if (!enumerate())
        m_ready = false;
}

SDKNativeDrv::~SDKNativeDrv()
{
    m_wrappers.clear();
    if (m_system != nullptr)
        m_system->Release();
    DeleteCriticalSection(&m_section);
}

IDisplay* SDKNativeDrv::displays() const
{
    return m_product ? dynamic_cast<IDisplay*>(m_product->getPlugin(kDisplaysPluginId)) : nullptr;
}

bool SDKNativeDrv::enumerate()
{
    m_wrappers.clear();
    if (m_system == nullptr || !m_system->EnumerateDisplays(kAnyDdcMode))
        return false;
    int count = 0;
    if (!m_system->GetDisplayCount(count) || count < 1)
        return false;
    std::printf("Successfully created %d display objects.\n", count);
    m_ready = true;
    const bool listed = wrapDisplays(displays());
    std::printf("\n");
    cacheCapabilities();
    std::fflush(stdout);
    return listed;
}

bool SDKNativeDrv::wrapDisplays(IDisplay* displays)
{
    DisplayIdBinding binding(displays);
    bool listed = false;
    for (VMKSDK::IDisplay* sdk = m_system->GetFirstDisplay(); sdk != nullptr; sdk = m_system->GetNextDisplay()) {
        listed = true;
        std::shared_ptr<DTDisplay> wrapper = makeDTDisplay(sdk);
        if (!wrapper) {
            std::printf("Display of driver type %d has no wrapper; skipped.\n", sdk->GetDriverType());
            continue;
        }
        BYTE edid[DTDisplay::kEdidSize] = {};
        int length = DisplayIdBinding::kEdidSize;
        wrapper->GetEdid(edid, &length);
        char pnpId[DTDisplay::kTextSize] = {};
        wrapper->GetPnPId(pnpId);
        std::printf("%s\n", pnpId);

        const DWORD id = binding.bind(edid);
        wrapper->SetDisplayId(static_cast<int>(id));
        const int type = wrapper->GetDriverType();
        if (displays != nullptr)
            displays->setBackendKey(id, static_cast<std::int32_t>(id), type);
        // Two displays with one key (neither bound, same family): the first stays.
        m_wrappers.emplace(wrapperKey(id, type), wrapper);
    }
    return listed;
}

void SDKNativeDrv::cacheCapabilities()
{
    std::set<std::string> listed;
    for (const auto& [key, wrapper] : m_wrappers) {
        const std::string monitor = monitorOf(*wrapper);
        listed.insert(monitor);
        // Another back end talks to that monitor: asking it here would only repeat its work.
        if (m_serves && !m_serves(static_cast<int>(key & 0xFFFFFFFFu)))
            continue;
        if (wrapper->DetectDDC() == 0)
            continue;
        Sleep(kRequestRestMs);
        char pnpId[DTDisplay::kTextSize] = {};
        char monitorName[DTDisplay::kTextSize] = {};
        wrapper->GetPnPId(pnpId);
        wrapper->GetMonitorName(monitorName);
        const std::string path = sdkCapabilitiesKeyPath(pnpId, monitorName);

        HKEY storedKey = nullptr;
        if (RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &storedKey) != ERROR_SUCCESS)
            storedKey = nullptr;
        const std::string stored = storedCapabilities(storedKey);
        int nameLength = kCapabilitiesValueNameLength;
        bool read = false;
        std::string text;
        if (!stored.empty() && !looksCut(stored)) {
            std::printf("Retrieving parsed cap string, Display %s\n", pnpId);
            wrapper->LoadCapStringFromRegistry(storedKey, kSdkCapabilitiesValue, &nameLength);
            text = capabilitiesOf(*wrapper, read);
        } else if (m_unreadable.count(monitor) != 0) {
            std::printf("Cap string of display %s could not be read before; not asked again\n", pnpId);
            if (!stored.empty())
                wrapper->LoadCapStringFromRegistry(storedKey, kSdkCapabilitiesValue, &nameLength);
            text = stored;
        } else {
            std::printf("Parsing cap string, Display %s\n", pnpId);
            if (readAndStoreCapabilities(*wrapper, path, storedKey, stored, text))
                m_unreadable.erase(monitor);
            else
                m_unreadable.insert(monitor);
        }
        std::printf("Cap String, display %s: %s\n\n", pnpId, text.c_str());
        if (storedKey != nullptr)
            RegCloseKey(storedKey);
    }
    // A monitor that is no longer listed was unplugged: it is asked again when it returns.
    for (auto it = m_unreadable.begin(); it != m_unreadable.end();)
        it = listed.count(*it) != 0 ? std::next(it) : m_unreadable.erase(it);
}

bool SDKNativeDrv::readAndStoreCapabilities(DTDisplay& wrapper, const std::string& path, HKEY storedKey,
                                            const std::string& stored, std::string& text)
{
    int nameLength = kCapabilitiesValueNameLength;
    wrapper.ParseCapString();
    bool read = false;
    text = capabilitiesOf(wrapper, read);
    if (read) {
        // Only a string read whole is stored; it replaces one an earlier version cut. One the
        // monitor ended before its VCP list closed serves this enumeration, and the monitor is
        // asked again at the next.
        int pathLength = kSdkCapabilitiesKeyLimit;
        if (IsWholeCapabilities(text))
            wrapper.SaveCapStringToRegistry(path.c_str(), &pathLength, kSdkCapabilitiesValue, &nameLength);
        return true;
    }
    // Without the monitor's string, a cut one is better than none.
    if (!stored.empty())
        wrapper.LoadCapStringFromRegistry(storedKey, kSdkCapabilitiesValue, &nameLength);
    text = stored;
    return false;
}

std::shared_ptr<DTDisplay> SDKNativeDrv::wrapperOf(int display)
{
    IDisplay* plugin = displays();
    std::int32_t key[2] = {0, 0};
    if (plugin != nullptr && !plugin->getBackendKey(static_cast<DWORD>(display), key)) {
        key[0] = 0;
        key[1] = 0;
    }
    if (plugin != nullptr && key[0] == 0 && key[1] == 0) {
        // The record lost its key (the displays were enumerated again): bind by EDID, as the
        // enumeration did.
        DisplayIdBinding binding(plugin);
        for (const auto& [wrapperKeyValue, wrapper] : m_wrappers) {
            BYTE edid[DTDisplay::kEdidSize] = {};
            int length = DisplayIdBinding::kEdidSize;
            wrapper->GetEdid(edid, &length);
            if (binding.bind(edid) != static_cast<DWORD>(display))
                continue;
            key[0] = static_cast<std::int32_t>(wrapperKeyValue & 0xFFFFFFFFu);
            key[1] = static_cast<std::int32_t>(wrapperKeyValue >> 32);
            plugin->setBackendKey(static_cast<DWORD>(display), key[0], key[1]);
            break;
        }
    }
    const auto found = m_wrappers.find(wrapperKey(static_cast<DWORD>(key[0]), key[1]));
    return found == m_wrappers.end() ? nullptr : found->second;
}

template <class Call>
bool SDKNativeDrv::locked(int display, Call call)
{
    SectionGuard guard(m_section);
    const std::shared_ptr<DTDisplay> wrapper = wrapperOf(display);
    const bool result = wrapper && call(*wrapper);
    Sleep(kRequestRestMs);
    return result;
}

bool SDKNativeDrv::open()
{
    return true;
}

bool SDKNativeDrv::close()
{
    return true;
}

bool SDKNativeDrv::setVcp(int display, int code, int value)
{
    return locked(display, [&](DTDisplay& wrapper) {
        BYTE frame[25] = {};
        int length = 0;
        return wrapper.SetVCP(code, value, frame, &length) != FALSE;
    });
}

bool SDKNativeDrv::getVcp(int display, int code, int* type, int* maximum, int* current)
{
    return locked(display,
                  [&](DTDisplay& wrapper) { return wrapper.GetVCP(code, type, maximum, current) != FALSE; });
}

bool SDKNativeDrv::sendRaw(int display, const BYTE* bytes, int* length)
{
    return locked(display, [&](DTDisplay& wrapper) { return wrapper.SendCommand(bytes, length) != FALSE; });
}

bool SDKNativeDrv::receiveRaw(int display, BYTE* buffer, int* length)
{
    return locked(display, [&](DTDisplay& wrapper) { return wrapper.GetData(buffer, length) != FALSE; });
}

bool SDKNativeDrv::writeI2C(int display, const BYTE* bytes, int* length)
{
    return locked(display, [&](DTDisplay& wrapper) { return wrapper.WriteI2C(bytes, length) != 0; });
}

bool SDKNativeDrv::readI2C(int display, BYTE* buffer, int* length)
{
    return locked(display, [&](DTDisplay& wrapper) { return wrapper.ReadI2C(buffer, length) != 0; });
}

bool SDKNativeDrv::getCapabilityString(int display, std::wstring& text)
{
    return locked(display, [&](DTDisplay& wrapper) {
        bool read = false;
        const std::string bytes = capabilitiesOf(wrapper, read);
        if (!read)
            return false;
        m_unreadable.erase(monitorOf(wrapper));
        // Each byte is one character of the same code.
        text.assign(bytes.size(), L'\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
        return true;
    });
}

bool SDKNativeDrv::loadCapabilities(int display)
{
    SectionGuard guard(m_section);
    const std::shared_ptr<DTDisplay> wrapper = wrapperOf(display);
    if (!wrapper)
        return false;
    char pnpId[DTDisplay::kTextSize] = {};
    char monitorName[DTDisplay::kTextSize] = {};
    wrapper->GetPnPId(pnpId);
    wrapper->GetMonitorName(monitorName);
    HKEY stored = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, sdkCapabilitiesKeyPath(pnpId, monitorName).c_str(), 0, KEY_QUERY_VALUE,
                      &stored) != ERROR_SUCCESS)
        return false;
    int nameLength = kCapabilitiesValueNameLength;
    const bool loaded =
        holdsCapabilities(stored) && wrapper->LoadCapStringFromRegistry(stored, kSdkCapabilitiesValue, &nameLength);
    RegCloseKey(stored);
    Sleep(kRequestRestMs);
    return loaded;
}

bool SDKNativeDrv::getDriverInfo(int, sDriverInfo* info)
{
    if (info == nullptr || m_system == nullptr)
        return false;
    sDriverInfo record{};
    if (!m_system->GetDriverInfo(&record))
        return false;
    std::memcpy(info, &record, sizeof record);
    return true;
}

bool SDKNativeDrv::reenumerate()
{
    SectionGuard guard(m_section);
    enumerate();
    return true;
}

void SDKNativeDrv::detectDdc(int display)
{
    SectionGuard guard(m_section);
    if (const std::shared_ptr<DTDisplay> wrapper = wrapperOf(display))
        wrapper->DetectDDC();
}

bool SDKNativeDrv::isReady()
{
    return m_ready;
}

} // namespace VMK
