/*
 * Reads and stores the partition's user settings through the product's storage: the enabled
 * switch, the template type kept under each display's identity, and each monitor's layout id,
 * which is cached in memory under its own lock and written below the monitor's registry key. It
 * also builds the names that tie settings to a display: the monitor key from the screen record's
 * model id and serial, the display identity from the displays plug-in, and the settings file path
 * in the partition folder. Finally it reads the older binary "CustomGrids" value, first below the
 * monitor key's custom grid folder and then below the display identity.
 */
#include "DPSettings.h"

#include <DebugPrint.h>
#include <DisplayIdentity.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IStorage.h>
#include <KnownFolders.h>
#include <PathComponent.h>

#include <shlobj.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cwchar>

namespace VMK {

namespace {

// A text that is wholly a decimal int.
bool wholeDecimal(const std::wstring& text, int& value)
{
    // An empty text is never a number.
    if (text.empty())
        return false;
    // A single leading sign is skipped so that only digits remain; "-" or "+" alone leaves an
    // empty run, which the next test refuses.
    const wchar_t* digits = (text[0] == L'-' || text[0] == L'+') ? text.c_str() + 1 : text.c_str();
    // The span of digits must equal the whole length, so "12a" or " 12" are refused even though
    // wcstoll would stop early and accept them.
    if (*digits == L'\0' || std::wcsspn(digits, L"0123456789") != std::wcslen(digits))
        return false;
    // errno is cleared first, so an ERANGE seen below can only come from this parse.
    errno = 0;
    const long long parsed = std::wcstoll(text.c_str(), nullptr, 10);
    // Parsing into long long and then checking the range refuses "3000000000" (above 2147483647)
    // instead of truncating it; a value too large even for long long sets ERANGE.
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

// The settings store says only whether it took a value, not why it did not.
SaveAnswer settingAnswer(bool stored)
{
    // The code is ERROR_SUCCESS whether or not the value was taken, so callers learn only the
    // stored flag.
    return SaveAnswer::of(stored, ERROR_SUCCESS);
}

} // namespace

bool DPSettings::readEnabled(bool& on)
{
    std::wstring text;
    if (m_storage == nullptr || !m_storage->getString(IStorage::kUserScope, kEnabledValue, text))
        return false;
    // The text is read with wcstol, so text that is not a number reads 0 and means off, while "2"
    // means on.
    on = std::wcstol(text.c_str(), nullptr, 10) != 0;
    return true;
}

SaveAnswer DPSettings::storeEnabled(bool on)
{
    // The switch is written as "1" or "0" under kEnabledValue, which is the form readEnabled reads
    // back.
    return storeSwitch(kEnabledValue, on ? 1 : 0);
}

SaveAnswer DPSettings::storeSwitch(const wchar_t* name, DWORD value)
{
    // A missing storage counts as not stored; the value is written as decimal text, so 4 becomes
    // "4".
    const bool stored = m_storage != nullptr && m_storage->setString(IStorage::kUserScope, name, std::to_wstring(value));
    if (!stored)
        DebugPrint(L"DPSettings: %ls is not stored; it lasts for this run\n", name);
    return settingAnswer(stored);
}

DWORD DPSettings::readTemplateType(int monitor)
{
    // Without storage the default 4 is returned, the same value the storage gives when nothing is
    // stored.
    if (m_storage == nullptr)
        return kDefaultTemplateType;
    const std::wstring identity = displayIdentity(monitor);
    // The display identity is the sub-key, so the type follows the display rather than its screen
    // number.
    return m_storage->getDword(IStorage::kUserScope, kTemplateTypeValue, kDefaultTemplateType, identity.c_str());
}

SaveAnswer DPSettings::storeTemplateType(int monitor, DWORD type)
{
    const std::wstring identity = displayIdentity(monitor);
    const bool stored = m_storage != nullptr &&
                        m_storage->setDword(IStorage::kUserScope, kTemplateTypeValue, type, identity.c_str());
    if (!stored)
        DebugPrint(L"DPSettings: screen %d's template %lu is not stored; it lasts for this run\n", monitor, type);
    return settingAnswer(stored);
}

bool DPSettings::setLayout(int monitor, int layout, SaveAnswer* stored)
{
    // The lock covers the comparison, the update and the write, so two callers cannot interleave
    // on the same map.
    MapLock::Guard guard(m_layoutLock);
    const auto found = m_layouts.find(monitor);
    // An unchanged layout returns false and leaves storage untouched.
    if (found != m_layouts.end() && found->second == layout)
        return false;
    // Memory is updated before the write, so layout() reports the new value even when the store
    // fails.
    m_layouts[monitor] = layout;
    // It is written below customGridsKeyPath, the same path readLayout reads.
    const bool written = m_storage != nullptr &&
                         m_storage->setStringAt(IStorage::kUserScope, customGridsKeyPath(monitor).c_str(),
                                                kLayoutValue, std::to_wstring(layout));
    if (!written)
        DebugPrint(L"DPSettings: screen %d's layout %d is not stored; it lasts for this run\n", monitor, layout);
    if (stored != nullptr)
        *stored = settingAnswer(written);
    return true;
}

int DPSettings::layout(int monitor)
{
    MapLock::Guard guard(m_layoutLock);
    const auto found = m_layouts.find(monitor);
    // -1 is the mark for "none", which is why readLayout treats a stored -1 as absent.
    return found != m_layouts.end() ? found->second : -1;
}

int DPSettings::readLayout(int monitor, int fallback)
{
    std::wstring text;
    int layout = 0;
    // Any failure falls back: no storage, no value, text that is not wholly an int, or a stored
    // -1. For example "7" gives 7 and "7x" gives the fallback.
    if (m_storage == nullptr ||
        !m_storage->getStringAt(IStorage::kUserScope, customGridsKeyPath(monitor).c_str(), kLayoutValue, text) ||
        !wholeDecimal(text, layout) || layout == -1)
        return fallback;
    return layout;
}

void DPSettings::setSubfolder(const std::wstring& name)
{
    // The base path is built outside the lock and the name is joined to it, so each call replaces
    // the previous subfolder instead of nesting under it.
    const std::wstring base = folderChain(specialFolder(CSIDL_APPDATA), {L"Vellmark", L"Lumeric", L"2.0", L"DP"});
    MapLock::Guard guard(m_folderLock);
    m_folder = folderChain(base, {name.c_str()});
}

std::wstring DPSettings::folder()
{
    MapLock::Guard guard(m_folderLock);
    // When setSubfolder was never called, the folder is built lazily as the partition folder
    // without a subfolder.
    if (m_folder.empty())
        m_folder = folderChain(specialFolder(CSIDL_APPDATA), {L"Vellmark", L"Lumeric", L"2.0", L"DP"});
    return m_folder;
}

std::wstring DPSettings::settingsFile(int monitor)
{
    // The identity comes from the monitor's EDID: made safe, it stays one name in the folder.
    return folder() + L"\\dp_setting_" + safePathComponent(displayIdentity(monitor)) + L".xml";
}

bool DPSettings::screenRecord(int monitor, DisplayInfo& record)
{
    // Without the displays plug-in there is no record.
    if (m_displays == nullptr)
        return false;
    const DWORD id = m_displays->getScreenId(monitor);
    // A screen id of 0 counts as no screen.
    return id != 0 && m_displays->getDisplayInfo(id, record);
}

std::wstring DPSettings::monitorKey(int monitor)
{
    DisplayInfo record;
    if (!screenRecord(monitor, record))
        return L"Default Display";
    const std::wstring model = record.modelId.empty() ? L"Generic Display" : record.modelId;
    // A twin keeps its layout apart from the monitor it shares model id and serial with.
    const std::wstring serial = twinSerial(record.serialNumber.empty() ? L"0000-0000" : record.serialNumber, record);
    // Each part is made safe on its own, so the backslash joining them stays a real key level.
    return safePathComponent(model) + L"\\" + safePathComponent(serial);
}

std::wstring DPSettings::customGridsKeyPath(int monitor)
{
    // Without storage the prefix is empty.
    const std::wstring path = m_storage != nullptr ? m_storage->getRegistryPath() : std::wstring();
    return path + L"\\" + monitorKey(monitor);
}

std::wstring DPSettings::displayIdentity(int monitor)
{
    DisplayInfo record;
    std::wstring identity;
    screenRecord(monitor, record);
    // Without the displays plug-in the identity stays empty.
    if (m_displays != nullptr)
        m_displays->getUid(record, identity);
    return identity;
}

bool DPSettings::readCustomGridsValue(const std::wstring& key, std::array<BYTE, kCustomGridsBytes>& value,
                                      DWORD& size)
{
    HKEY opened = nullptr;
    // A key that cannot be opened, for example an absent one, gives false and leaves `value` and
    // `size` untouched.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    // On input `size` is the buffer's capacity; on output it is the number of bytes actually read.
    size = static_cast<DWORD>(value.size());
    DWORD type = REG_NONE;
    const LONG read = RegQueryValueExW(opened, kCustomGridsValue, nullptr, &type, value.data(), &size);
    // The key is closed before the result is examined, so every path releases the handle.
    RegCloseKey(opened);
    // ERROR_MORE_DATA means the value is longer than the buffer; it is logged and refused rather
    // than read in part.
    if (read == ERROR_MORE_DATA)
        DebugPrint(L"DPSettings: CustomGrids of %ls is longer than %u bytes; it is not read\n", key.c_str(),
                   static_cast<unsigned>(value.size()));
    else if (read == ERROR_SUCCESS && type != REG_BINARY)
        DebugPrint(L"DPSettings: CustomGrids of %ls is of type %lu, not binary; it is not read\n", key.c_str(), type);
    // Only a binary value read in full counts.
    return read == ERROR_SUCCESS && type == REG_BINARY;
}

bool DPSettings::zonesOfCustomGrids(const std::wstring& key, const std::array<BYTE, kCustomGridsBytes>& value,
                                  DWORD size, ZoneList& zones)
{
    // Only the `size` bytes actually read are decoded, not the whole buffer.
    if (customGridZones(value.data(), size, zones))
        return true;
    DebugPrint(L"DPSettings: CustomGrids of %ls (%lu bytes) describes no layout\n", key.c_str(), size);
    return false;
}

bool DPSettings::loadCustomGrids(int monitor, ZoneList& zones)
{
    // The list is cleared first, so every false return leaves it empty.
    zones.clear();
    std::array<BYTE, kCustomGridsBytes> value{};
    DWORD size = 0;
    // The first place looked in is the monitor key path followed by the custom grid folder.
    const std::wstring key = customGridsKeyPath(monitor) + kCustomGridFolder;
    if (readCustomGridsValue(key, value, size))
        return zonesOfCustomGrids(key, value, size, zones);
    // The editor writes below this key: it exists from now on.
    if (!monitorKey(monitor).empty()) {
        HKEY created = nullptr;
        // A failure to create the key is ignored, and the lookup falls through to the older key.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(created);
    }
    const std::wstring registryPath = m_storage != nullptr ? m_storage->getRegistryPath() : std::wstring();
    // The older key is the registry path followed directly by the made-safe display identity, with
    // no custom grid folder.
    const std::wstring olderKey = registryPath + L"\\" + safePathComponent(displayIdentity(monitor));
    if (!readCustomGridsValue(olderKey, value, size))
        return false;
    return zonesOfCustomGrids(olderKey, value, size, zones);
}

} // namespace VMK
