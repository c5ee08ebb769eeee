// The process environment, the last-error value and debugger output.
#include "Kernel.h"

#include <sim/Machine.h>
#include <sim/SystemProfile.h>
#include <sim/Text.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <strings.h>

namespace {

// Each thread keeps its own last error, starting at ERROR_SUCCESS; nothing here clears it on
// success.
thread_local DWORD t_lastError = ERROR_SUCCESS;

// The host's environment functions are not safe against concurrent change.
std::mutex& environmentMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The variables Windows sets from the machine and the signed-in user's folders; they answer
// ahead of the host's, whose own folders mean nothing on the simulated machine. Names ignore
// case, as on Windows.
std::optional<std::string> machineVariable(const std::string& name)
{
    // The current machine's profile decides the paths. The x86 and native Program Files names
    // answer only on 64-bit Windows; otherwise they fall through to the host's environment.
    const sim::SystemProfile& profile = sim::Machine::current().component<sim::SystemProfile>();
    const auto is = [&](const char* known) { return strcasecmp(name.c_str(), known) == 0; };
    std::optional<sim::KnownFolder> folder;
    if (is("SystemRoot") || is("windir"))
        folder = sim::KnownFolder::Windows;
    else if (is("ProgramFiles"))
        folder = sim::KnownFolder::ProgramFiles;
    else if (is("ProgramFiles(x86)") && profile.is64BitWindows())
        folder = sim::KnownFolder::ProgramFilesX86;
    else if (is("ProgramW6432") && profile.is64BitWindows())
        folder = sim::KnownFolder::ProgramFilesNative;
    else if (is("ProgramData") || is("ALLUSERSPROFILE"))
        folder = sim::KnownFolder::CommonAppData;
    else if (is("USERPROFILE"))
        folder = sim::KnownFolder::UserProfile;
    else if (is("APPDATA"))
        folder = sim::KnownFolder::RoamingAppData;
    else if (is("LOCALAPPDATA"))
        folder = sim::KnownFolder::LocalAppData;
    // Checked apart from the folder chain: the drive is the first two characters of the Windows
    // folder, so C:\Windows gives C:.
    if (is("SystemDrive"))
        return sim::toUtf8(profile.folder(sim::KnownFolder::Windows).substr(0, 2));
    if (!folder)
        return std::nullopt;
    return sim::toUtf8(profile.folder(*folder));
}

// Machine variables win even over a value set with SetEnvironmentVariable, since writes go only to
// the host's environment.
bool readVariable(const std::string& name, std::string& value)
{
    if (auto fromMachine = machineVariable(name)) {
        value = std::move(*fromMachine);
        return true;
    }
    std::lock_guard guard(environmentMutex());
    // The value is copied while the lock is held, as a later setenv may free the string getenv
    // returned.
    const char* found = std::getenv(name.c_str());
    if (!found)
        return false;
    value = found;
    return true;
}

bool writeVariable(const std::string& name, const char* value)
{
    // Empty names and names holding '=' are refused, since the host's environment stores
    // name=value pairs; a null value removes the variable.
    if (name.empty() || name.find('=') != std::string::npos)
        return false;
    std::lock_guard guard(environmentMutex());
    return (value ? setenv(name.c_str(), value, 1) : unsetenv(name.c_str())) == 0;
}

// Copies text with its terminator when it fits; returns the length without the terminator, or
// the size needed with the terminator when it does not fit (GetEnvironmentVariable's contract).
template <class Char>
DWORD copyOut(const std::basic_string<Char>& text, Char* buffer, DWORD size)
{
    // With text abc and size 3 the result is 4 and nothing is written; with size 4 it writes abc
    // and its terminator and returns 3. A null buffer just reports the size needed.
    if (!buffer || text.size() + 1 > size)
        return static_cast<DWORD>(text.size() + 1);
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = 0;
    return static_cast<DWORD>(text.size());
}

} // namespace

DWORD WINAPI GetLastError()
{
    return t_lastError;
}

void WINAPI SetLastError(DWORD code)
{
    t_lastError = code;
}

DWORD WINAPI GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    std::string value;
    // A null name and an unset variable both give 0 with ERROR_ENVVAR_NOT_FOUND; an empty value
    // also returns 0 but leaves the last error untouched.
    if (!name || !readVariable(sim::toUtf8(name), value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    // Lengths are counted in wide characters after conversion, not in the UTF-8 bytes the lookup
    // used.
    return copyOut(sim::fromUtf8(value), buffer, size);
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size)
{
    std::string value;
    if (!name || !readVariable(name, value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    return copyOut(value, buffer, size);
}

BOOL WINAPI SetEnvironmentVariableW(LPCWSTR name, LPCWSTR value)
{
    if (!name || !writeVariable(sim::toUtf8(name), value ? sim::toUtf8(value).c_str() : nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL WINAPI SetEnvironmentVariableA(LPCSTR name, LPCSTR value)
{
    if (!name || !writeVariable(name, value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

DWORD WINAPI ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    if (!source) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // %NAME% of a set variable becomes its value; anything else stays as written.
    std::wstring expanded;
    const std::wstring text = source;
    size_t at = 0;
    while (at < text.size()) {
        const size_t open = text.find(L'%', at);
        const size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
        // Without a closing '%' the rest of the text is copied as written.
        if (close == std::wstring::npos) {
            expanded.append(text, at, std::wstring::npos);
            break;
        }
        expanded.append(text, at, open - at);
        std::string value;
        const std::wstring name = text.substr(open + 1, close - open - 1);
        // An unset or empty name keeps its opening '%' and its text. For 50%off%x with off unset,
        // the first pass copies %off; the next starts at the later '%', finds no partner and
        // copies %x, giving the text back unchanged.
        if (!name.empty() && readVariable(sim::toUtf8(name), value)) {
            expanded += sim::fromUtf8(value);
            at = close + 1;
        } else {
            // The closing "%" may open the next name.
            expanded.append(text, open, close - open);
            at = close;
        }
    }
    // Unlike GetEnvironmentVariable, the count always includes the terminator, and a buffer that
    // is too small gets nothing written.
    const DWORD needed = static_cast<DWORD>(expanded.size() + 1);
    if (destination && size >= needed)
        std::copy(expanded.c_str(), expanded.c_str() + needed, destination);
    return needed;
}

void WINAPI OutputDebugStringW(LPCWSTR text)
{
    if (text)
        sim::Machine::current().debugOutput().write(text);
}

void WINAPI OutputDebugStringA(LPCSTR text)
{
    if (text)
        sim::Machine::current().debugOutput().write(sim::fromUtf8(text));
}

// Always FALSE, while OutputDebugString still writes to the machine's debug output.
BOOL WINAPI IsDebuggerPresent()
{
    return FALSE;
}
