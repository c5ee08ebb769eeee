// The process environment, the last-error value and debugger output.
#include "Kernel.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <cstdlib>
#include <mutex>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

// The host's environment functions are not safe against concurrent change.
std::mutex& environmentMutex()
{
    static std::mutex mutex;
    return mutex;
}

bool readVariable(const std::string& name, std::string& value)
{
    std::lock_guard guard(environmentMutex());
    const char* found = std::getenv(name.c_str());
    if (!found)
        return false;
    value = found;
    return true;
}

bool writeVariable(const std::string& name, const char* value)
{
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
    if (!name || !readVariable(sim::toUtf8(name), value)) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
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

BOOL WINAPI IsDebuggerPresent()
{
    return FALSE;
}
