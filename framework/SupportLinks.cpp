#include "SupportLinks.h"

#include "AdapterDriverQuery.h"
#include "DisplayQuery.h"
#include "LanguageCodes.h"
#include "ProductKey.h"
#include "RegistryKey.h"
#include "SettingsBuffer.h"
#include "SourceDataFile.h"
#include "SystemInfo.h"
#include "UrlQuery.h"
#include "WebAddress.h"
#include "WebLink.h"

#include <windows.h>

#include <string>

namespace VMK {
namespace {

// Longest "PNPID" (1024 bytes of 8-bit text) and browser version (200 bytes of UTF-16), with
// their null characters.
constexpr DWORD kPnpIdLength = 1024;
constexpr DWORD kBrowserVersionLength = 100;

// A text value of the machine hive, empty when it cannot be read or is longer than `length`.
std::wstring machineText(const std::wstring& key, const wchar_t* name, DWORD length)
{
    std::wstring text(length, L'\0');
    DWORD size = length * sizeof(WCHAR);
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), name, RRF_RT_REG_SZ, nullptr, text.data(), &size) !=
        ERROR_SUCCESS)
        return {};
    text.resize(wcsnlen(text.c_str(), length));
    return text;
}

// Steps shared by both addresses: the build, the fixed maker fields and the two languages.
void addInstallation(UrlQuery& query, SettingsBuffer& settings)
{
    ReadProductString(HKEY_LOCAL_MACHINE, L"BUILD_INFO", settings.buildInfo);
    query.add(L"BUILD=", settings.buildInfo);
    query.addVerbatim(L"&SDKBUILD=NONE");
    query.addVerbatim(L"&MFGID=KVR&MFG=KVR");
    query.add(L"&ULANG=", GetUserLanguageCode());
    query.add(L"&ILANG=", GetInstallLanguageCode());
}

} // namespace

std::wstring BuildSupportUrl(const std::list<DisplayInfo>& activeDisplays)
{
    SettingsBuffer& settings = *GetSettingsBuffer();
    ReadProductString(HKEY_LOCAL_MACHINE, L"SupportUrl", settings.supportUrl);
    UrlQuery query;
    query.addVerbatim(settings.supportUrl);
    addInstallation(query, settings);
    ReadProductString(HKEY_LOCAL_MACHINE, L"Version", settings.version);
    query.add(L"&VER=", settings.version);
    query.add(L"&OS=", GetOsName());
    query.add(L"&REGPNP=", machineText(std::wstring(kProductKey) + L"\\GammaSpline", L"PNPID", kPnpIdLength));
    query.addBytes(L"&DATPNP=", SourceDataFile::loadedPanelId());
    query.addVerbatim(BuildAdapterDriverQuery());
    query.addVerbatim(BuildDisplayQuery(activeDisplays));
    const wchar_t* const browserKey = L"SOFTWARE\\Microsoft\\Internet Explorer";
    if (RegistryKey::open(HKEY_LOCAL_MACHINE, browserKey, KEY_READ).valid())
        query.add(L"&IE=", machineText(browserKey, L"svcVersion", kBrowserVersionLength));
    return query.text();
}

std::wstring BuildUpgradeUrl()
{
    SettingsBuffer& settings = *GetSettingsBuffer();
    ReadProductString(HKEY_LOCAL_MACHINE, L"UpgradeUrl", settings.upgradeUrl);
    UrlQuery query;
    query.addVerbatim(settings.upgradeUrl);
    addInstallation(query, settings);
    query.add(L"&OS=", GetOsName());
    return query.text();
}

bool SupportUrlConfigured()
{
    WCHAR address[512] = {}; // as long as the settings buffer's slot
    return ReadProductString(HKEY_LOCAL_MACHINE, L"SupportUrl", address) && IsWebAddress(address);
}

bool UpgradeUrlConfigured()
{
    WCHAR address[512] = {}; // as long as the settings buffer's slot
    return ReadProductString(HKEY_LOCAL_MACHINE, L"UpgradeUrl", address) && IsWebAddress(address);
}

void OpenSupportUrl(const std::list<DisplayInfo>& activeDisplays)
{
    OpenWebLink(BuildSupportUrl(activeDisplays));
}

void OpenUpgradeUrl()
{
    OpenWebLink(BuildUpgradeUrl());
}

} // namespace VMK
