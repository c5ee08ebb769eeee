#include "AutostartValue.h"

#include <DebugPrint.h>

namespace VMK {
namespace {

constexpr const wchar_t* kRunKey = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const wchar_t* kValueName = L"TAVO Monovue";

const wchar_t* hiveName(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE ? L"machine" : L"user";
}

LSTATUS writeValue(HKEY root, const std::wstring& command)
{
    HKEY key = nullptr;
    LSTATUS status = RegCreateKeyExW(root, kRunKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                     &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, kValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(command.c_str()),
                                static_cast<DWORD>((command.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS)
        DebugPrint(L"[PreferencePlugin] the %s Run value could not be written: %ld\n", hiveName(root),
                   static_cast<LONG>(status));
    return status;
}

// True when no value is left, also when there was none.
bool removeValue(HKEY root)
{
    if (!AutostartValue::exists(root))
        return true;
    HKEY key = nullptr;
    LSTATUS status = RegOpenKeyExW(root, kRunKey, 0, KEY_ALL_ACCESS, &key);
    if (status == ERROR_SUCCESS) {
        status = RegDeleteValueW(key, kValueName);
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
        DebugPrint(L"[PreferencePlugin] the %s Run value could not be removed: %ld\n", hiveName(root),
                   static_cast<LONG>(status));
        return false;
    }
    return true;
}

} // namespace

std::wstring AutostartValue::commandFor(const std::wstring& programFolder)
{
    return L"\"" + programFolder + L"\\Monovue.exe\" startup_folder";
}

AutostartValue::Refusal AutostartValue::turnOn(const std::wstring& programFolder)
{
    const std::wstring command = commandFor(programFolder);
    // A standard user (or an administrator's program under UAC) is refused the machine's key;
    // an installer's value there still starts the program, and a second one would start it twice.
    if (writeValue(HKEY_LOCAL_MACHINE, command) == ERROR_SUCCESS || exists(HKEY_LOCAL_MACHINE)) {
        removeValue(HKEY_CURRENT_USER);
        return Refusal::None;
    }
    return writeValue(HKEY_CURRENT_USER, command) == ERROR_SUCCESS ? Refusal::None : Refusal::KeysRefused;
}

AutostartValue::Refusal AutostartValue::turnOff()
{
    const bool userValueGone = removeValue(HKEY_CURRENT_USER);
    if (!removeValue(HKEY_LOCAL_MACHINE))
        return Refusal::MachineValueStays;
    return userValueGone ? Refusal::None : Refusal::KeysRefused;
}

bool AutostartValue::exists(HKEY root)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    const LSTATUS status = RegQueryValueExW(key, kValueName, nullptr, nullptr, nullptr, nullptr);
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool AutostartValue::startsWithWindows()
{
    return exists(HKEY_LOCAL_MACHINE) || exists(HKEY_CURRENT_USER);
}

} // namespace VMK
