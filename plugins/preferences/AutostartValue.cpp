#include "AutostartValue.h"

#include <DebugPrint.h>

#include <windows.h>

namespace VMK {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kValueName = L"TAVO Monovue";

} // namespace

std::wstring AutostartValue::commandFor(const std::wstring& programFolder)
{
    return L"\"" + programFolder + L"\\Monovue.exe\" startup_folder";
}

bool AutostartValue::write(const std::wstring& programFolder)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                     nullptr, &key, nullptr);
    if (status != ERROR_SUCCESS) {
        DebugPrint(L"[PreferencePlugin] the Run key could not be opened: %ld\n", static_cast<LONG>(status));
        return false;
    }
    const std::wstring command = commandFor(programFolder);
    status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                            static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        DebugPrint(L"[PreferencePlugin] the Run value could not be written: %ld\n", static_cast<LONG>(status));
    return status == ERROR_SUCCESS;
}

bool AutostartValue::remove()
{
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS)
        return false;
    status = RegDeleteValueW(key, kValueName);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool AutostartValue::exists()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegQueryValueExW(key, kValueName, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

} // namespace VMK
