#include "PageWindowOpening.h"

#include <DebugPrint.h>

#include <shellapi.h>


namespace browser {
namespace {

// In the order a person is likelier to have chosen them: a browser installed on purpose before
// the one that comes with the system.
constexpr const wchar_t* kChromiumFamily[] = {L"chrome.exe", L"brave.exe", L"vivaldi.exe", L"chromium.exe",
                                              L"msedge.exe"};
constexpr const wchar_t* kAppPaths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";

// The default value of an App Paths key: the program's path, perhaps in quotes, perhaps with
// environment variables (REG_EXPAND_SZ).
std::optional<std::wstring> registeredPath(HKEY root, const std::wstring& program, REGSAM view)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, (kAppPaths + program).c_str(), 0, KEY_QUERY_VALUE | view, &key) != ERROR_SUCCESS)
        return std::nullopt;
    wchar_t value[MAX_PATH + 2] = {};
    DWORD type = 0;
    DWORD bytes = sizeof value - sizeof(wchar_t);
    const LSTATUS status = RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::wstring path(value, bytes / sizeof(wchar_t));
    path = path.substr(0, path.find(L'\0'));
    if (path.size() >= 2 && path.front() == L'"' && path.back() == L'"')
        path = path.substr(1, path.size() - 2);
    if (type == REG_EXPAND_SZ) {
        wchar_t expanded[MAX_PATH] = {};
        const DWORD length = ExpandEnvironmentStringsW(path.c_str(), expanded, MAX_PATH);
        if (length == 0 || length > MAX_PATH)
            return std::nullopt;
        path = expanded;
    }
    // A program file that is still there, and nothing else: a stale key names a removed browser.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (path.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::nullopt;
    return path;
}

bool shellOpen(const std::wstring& file, const std::wstring& parameters)
{
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOASYNC;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = parameters.empty() ? nullptr : parameters.c_str();
    info.nShow = SW_SHOWNORMAL;
    return ShellExecuteExW(&info) != FALSE;
}

} // namespace

std::optional<std::wstring> FindAppWindowBrowser()
{
    // A browser installed for this user alone, then one for the machine, in either registry view
    // (a 32-bit program sees the 32-bit view unless it asks for the other).
    const struct {
        HKEY root;
        REGSAM view;
    } kPlaces[] = {{HKEY_CURRENT_USER, 0}, {HKEY_LOCAL_MACHINE, KEY_WOW64_64KEY}, {HKEY_LOCAL_MACHINE, KEY_WOW64_32KEY}};
    for (const wchar_t* program : kChromiumFamily) {
        for (const auto& place : kPlaces) {
            if (std::optional<std::wstring> path = registeredPath(place.root, program, place.view))
                return path;
        }
    }
    return std::nullopt;
}

std::wstring FileAddress(const std::wstring& path)
{
    std::string utf8(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()),
                                                              nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, path.c_str(), static_cast<int>(path.size()), utf8.data(),
                        static_cast<int>(utf8.size()), nullptr, nullptr);
    std::wstring address = L"file:///";
    const wchar_t* const hex = L"0123456789ABCDEF";
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\\') {
            address += L'/';
        } else if ((byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9') ||
                   byte == '-' || byte == '.' || byte == '_' || byte == '~' || byte == '/' || byte == ':') {
            address += static_cast<wchar_t>(byte);
        } else {
            address += L'%';
            address += hex[byte >> 4];
            address += hex[byte & 0xF];
        }
    }
    return address;
}

bool OpenPageWindow(const std::wstring& handOff)
{
    const DWORD attributes = GetFileAttributesW(handOff.c_str());
    if (handOff.size() < 3 || handOff[1] != L':' || handOff[2] != L'\\' || attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        DebugPrint(L"[OpenPageWindow] not a hand-off file: %s\n", handOff.c_str());
        return false;
    }
    if (const std::optional<std::wstring> browser = FindAppWindowBrowser()) {
        if (shellOpen(*browser, L"--app=" + FileAddress(handOff)))
            return true;
        DebugPrint(L"[OpenPageWindow] the browser at %s did not start (%lu)\n", browser->c_str(), GetLastError());
    }
    if (shellOpen(handOff, {}))
        return true;
    DebugPrint(L"[OpenPageWindow] the default browser did not start (%lu)\n", GetLastError());
    return false;
}

} // namespace browser
