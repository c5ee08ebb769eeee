#include "DPSettings.h"

#include <DebugPrint.h>
#include <DisplayInfo.h>
#include <IDisplay.h>
#include <IStorage.h>
#include <KnownFolders.h>
#include <PathComponent.h>
#include <XmlFile.h>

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
    if (text.empty())
        return false;
    const wchar_t* digits = (text[0] == L'-' || text[0] == L'+') ? text.c_str() + 1 : text.c_str();
    if (*digits == L'\0' || std::wcsspn(digits, L"0123456789") != std::wcslen(digits))
        return false;
    errno = 0;
    const long long parsed = std::wcstoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

bool DPSettings::readEnabled(bool& on)
{
    std::wstring text;
    if (m_storage == nullptr || !m_storage->getString(IStorage::kUserScope, kEnabledValue, text))
        return false;
    on = std::wcstol(text.c_str(), nullptr, 10) != 0;
    return true;
}

void DPSettings::storeEnabled(bool on)
{
    if (m_storage != nullptr)
        m_storage->setString(IStorage::kUserScope, kEnabledValue, on ? L"1" : L"0");
}

void DPSettings::storeSwitch(const wchar_t* name, DWORD value)
{
    if (m_storage != nullptr)
        m_storage->setString(IStorage::kUserScope, name, std::to_wstring(value));
}

DWORD DPSettings::readTemplateType(int monitor)
{
    if (m_storage == nullptr)
        return kDefaultTemplateType;
    const std::wstring identity = displayIdentity(monitor);
    return m_storage->getDword(IStorage::kUserScope, kTemplateTypeValue, kDefaultTemplateType, identity.c_str());
}

void DPSettings::storeTemplateType(int monitor, DWORD type)
{
    if (m_storage == nullptr)
        return;
    const std::wstring identity = displayIdentity(monitor);
    m_storage->setDword(IStorage::kUserScope, kTemplateTypeValue, type, identity.c_str());
}

bool DPSettings::setLayout(int monitor, int layout)
{
    MapLock::Guard guard(m_layoutLock);
    const auto found = m_layouts.find(monitor);
    if (found != m_layouts.end() && found->second == layout)
        return false;
    m_layouts[monitor] = layout;
    if (m_storage != nullptr)
        m_storage->setStringAt(IStorage::kUserScope, customGridsKeyPath(monitor).c_str(), kLayoutValue,
                               std::to_wstring(layout));
    return true;
}

int DPSettings::layout(int monitor)
{
    MapLock::Guard guard(m_layoutLock);
    const auto found = m_layouts.find(monitor);
    return found != m_layouts.end() ? found->second : -1;
}

int DPSettings::readLayout(int monitor, int fallback)
{
    std::wstring text;
    int layout = 0;
    if (m_storage == nullptr ||
        !m_storage->getStringAt(IStorage::kUserScope, customGridsKeyPath(monitor).c_str(), kLayoutValue, text) ||
        !wholeDecimal(text, layout) || layout == -1)
        return fallback;
    return layout;
}

void DPSettings::setCustom(int monitor, const ZoneList& zones, int index)
{
    if (index < 0 || index >= kCustomSets)
        return;
    m_custom[static_cast<size_t>(index)].set(monitor, zones);
    if (m_writeThrough)
        writeFile(monitor);
}

bool DPSettings::getCustom(int monitor, ZoneList& zones, int index)
{
    return index >= 0 && index < kCustomSets && m_custom[static_cast<size_t>(index)].get(monitor, zones);
}

void DPSettings::eraseCustom(int monitor, int index)
{
    if (index >= 0 && index < kCustomSets)
        m_custom[static_cast<size_t>(index)].erase(monitor);
}

bool DPSettings::loadCustom(int monitor, ZoneList& zones, int index)
{
    zones.clear();
    pugi::xml_document document;
    if (index < 0 || index >= kCustomSets || loadXmlFile(settingsFile(monitor), document) != XmlFileLoad::Loaded)
        return false;
    zones = readCustomSet(document, index);
    return !zones.empty();
}

bool DPSettings::writeFile(int monitor)
{
    CustomSets sets;
    for (int index = 0; index < kCustomSets; ++index)
        m_custom[static_cast<size_t>(index)].get(monitor, sets[static_cast<size_t>(index)]);
    pugi::xml_document document;
    buildSettingsFile(sets, document);
    const std::wstring path = settingsFile(monitor);
    if (saveXmlFile(document, path))
        return true;
    const DWORD error = GetLastError();
    DebugPrint(L"DPSettings: %ls could not be saved (error %lu)\n", path.c_str(), error);
    SetLastError(error);
    return false;
}

void DPSettings::clear()
{
    {
        MapLock::Guard guard(m_layoutLock);
        m_layouts.clear();
    }
    for (auto& set : m_custom)
        set.clear();
}

void DPSettings::setSubfolder(const std::wstring& name)
{
    const std::wstring base = folderChain(specialFolder(CSIDL_APPDATA), {L"Vellmark", L"Lumeric", L"2.0", L"DP"});
    MapLock::Guard guard(m_folderLock);
    m_folder = folderChain(base, {name.c_str()});
}

std::wstring DPSettings::folder()
{
    MapLock::Guard guard(m_folderLock);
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
    if (m_displays == nullptr)
        return false;
    const DWORD id = m_displays->getScreenId(monitor);
    return id != 0 && m_displays->getDisplayInfo(id, record);
}

std::wstring DPSettings::monitorKey(int monitor)
{
    DisplayInfo record;
    if (!screenRecord(monitor, record))
        return L"Default Display";
    const std::wstring model = record.modelId.empty() ? L"Generic Display" : record.modelId;
    const std::wstring serial = record.serialNumber.empty() ? L"0000-0000" : record.serialNumber;
    return safePathComponent(model) + L"\\" + safePathComponent(serial);
}

std::wstring DPSettings::customGridsKeyPath(int monitor)
{
    const std::wstring path = m_storage != nullptr ? m_storage->getRegistryPath() : std::wstring();
    return path + L"\\" + monitorKey(monitor);
}

std::wstring DPSettings::displayIdentity(int monitor)
{
    DisplayInfo record;
    std::wstring identity;
    screenRecord(monitor, record);
    if (m_displays != nullptr)
        m_displays->getUid(record, identity);
    return identity;
}

bool DPSettings::readCustomGridsValue(const std::wstring& key, std::array<BYTE, kCustomGridsBytes>& value,
                                      DWORD& size)
{
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return false;
    size = static_cast<DWORD>(value.size());
    DWORD type = REG_NONE;
    const LONG read = RegQueryValueExW(opened, kCustomGridsValue, nullptr, &type, value.data(), &size);
    RegCloseKey(opened);
    return read == ERROR_SUCCESS && type == REG_BINARY;
}

bool DPSettings::loadCustomGrids(int monitor, ZoneList& zones)
{
    zones.clear();
    std::array<BYTE, kCustomGridsBytes> value{};
    DWORD size = 0;
    const std::wstring key = customGridsKeyPath(monitor) + kCustomGridFolder;
    if (readCustomGridsValue(key, value, size))
        return customGridZones(value.data(), size, zones);
    // The editor writes below this key: it exists from now on.
    if (!monitorKey(monitor).empty()) {
        HKEY created = nullptr;
        if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) ==
            ERROR_SUCCESS)
            RegCloseKey(created);
    }
    const std::wstring registryPath = m_storage != nullptr ? m_storage->getRegistryPath() : std::wstring();
    if (!readCustomGridsValue(registryPath + L"\\" + safePathComponent(displayIdentity(monitor)), value, size))
        return false;
    return customGridZones(value.data(), size, zones);
}

} // namespace VMK
