#include "AutostartValue.h"

#include <DebugPrint.h>

#include <cwchar>
#include <optional>
#include <vector>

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

std::wstring programFile(const std::wstring& programFolder)
{
    return programFolder + L"\\Monovue.exe";
}

// The text of a REG_EXPAND_SZ value as Windows runs it: its environment variables expanded.
std::optional<std::wstring> expanded(const std::wstring& text)
{
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::vector<wchar_t> buffer(needed, L'\0');
    const DWORD written = ExpandEnvironmentStringsW(text.c_str(), buffer.data(), needed);
    if (written == 0 || written > needed)
        return std::nullopt;
    return std::wstring(buffer.data());
}

// The value's command as Windows runs it; nothing when there is none or it is no text.
std::optional<std::wstring> readCommand(HKEY root)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD type = 0;
    DWORD bytes = 0;
    LSTATUS status = RegQueryValueExW(key, kValueName, nullptr, &type, nullptr, &bytes);
    std::vector<wchar_t> text(bytes / sizeof(wchar_t) + 1, L'\0');
    if (status == ERROR_SUCCESS)
        status = RegQueryValueExW(key, kValueName, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // A value written without its terminator ends at its size all the same.
    const std::wstring command(text.data(), wcsnlen(text.data(), bytes / sizeof(wchar_t)));
    return type == REG_EXPAND_SZ ? expanded(command) : command;
}

// The path with each name in its long form, as an existing file's is; nothing for a path that
// names no existing file.
std::optional<std::wstring> longForm(const std::wstring& path)
{
    const DWORD needed = GetLongPathNameW(path.c_str(), nullptr, 0);
    if (needed == 0)
        return std::nullopt;
    std::vector<wchar_t> buffer(needed, L'\0');
    const DWORD length = GetLongPathNameW(path.c_str(), buffer.data(), needed);
    if (length == 0 || length >= needed)
        return std::nullopt;
    return std::wstring(buffer.data(), length);
}

// Whether two paths name the same file: case does not matter in a Windows path, and either may
// give a name in its 8.3 short form ("C:\PROGRA~2\...").
bool samePath(const std::wstring& path, const std::wstring& file)
{
    if (_wcsicmp(path.c_str(), file.c_str()) == 0)
        return true;
    const std::optional<std::wstring> longPath = longForm(path);
    if (!longPath)
        return false;
    const std::wstring longFile = longForm(file).value_or(file);
    return _wcsicmp(longPath->c_str(), longFile.c_str()) == 0;
}

// Whether `command` starts `file`, as Windows reads a command: a quoted path is the file, and
// whatever follows the closing quote, even with no blank before it, is the arguments. Unquoted,
// a path may hold blanks: Windows tries the text up to the first blank, then up to the next, and
// so on, as the file's path.
bool commandStarts(std::wstring command, const std::wstring& file)
{
    command.erase(0, command.find_first_not_of(L" \t"));
    if (!command.empty() && command.front() == L'"') {
        const size_t closing = command.find(L'"', 1);
        return closing != std::wstring::npos && samePath(command.substr(1, closing - 1), file);
    }
    for (size_t end = command.find_first_of(L" \t");; end = command.find_first_of(L" \t", end + 1)) {
        if (end != 0 && samePath(command.substr(0, end), file))
            return true;
        if (end == std::wstring::npos)
            return false;
    }
}

} // namespace

std::wstring AutostartValue::commandFor(const std::wstring& programFolder)
{
    return L"\"" + programFile(programFolder) + L"\" startup_folder";
}

AutostartValue::Refusal AutostartValue::turnOn(const std::wstring& programFolder)
{
    const std::wstring command = commandFor(programFolder);
    // A standard user (or an administrator's program under UAC) is refused the machine's key;
    // an installer's value there still starts the program, and a second one would start it twice.
    if (writeValue(HKEY_LOCAL_MACHINE, command) == ERROR_SUCCESS || startsProgram(HKEY_LOCAL_MACHINE, programFolder)) {
        removeValue(HKEY_CURRENT_USER);
        return Refusal::None;
    }
    return writeValue(HKEY_CURRENT_USER, command) == ERROR_SUCCESS ? Refusal::None : Refusal::KeysRefused;
}

AutostartValue::Refusal AutostartValue::turnOff(const std::wstring& programFolder)
{
    const bool userValueGone = removeValue(HKEY_CURRENT_USER);
    if (!removeValue(HKEY_LOCAL_MACHINE) && startsProgram(HKEY_LOCAL_MACHINE, programFolder))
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

bool AutostartValue::startsProgram(HKEY root, const std::wstring& programFolder)
{
    const std::optional<std::wstring> command = readCommand(root);
    return command && commandStarts(*command, programFile(programFolder));
}

bool AutostartValue::startsWithWindows(const std::wstring& programFolder)
{
    return startsProgram(HKEY_LOCAL_MACHINE, programFolder) || startsProgram(HKEY_CURRENT_USER, programFolder);
}

} // namespace VMK
