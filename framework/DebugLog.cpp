#include "DebugLog.h"

#include "SharedLogFile.h"

#include <string>

namespace VMK {
namespace {

// A log line leaves the thread's last error as it found it, so that code may log a failure
// before it reads or passes on the system's reason.
class LastErrorKept {
public:
    LastErrorKept() : error_(GetLastError()) {}
    ~LastErrorKept() { SetLastError(error_); }
    LastErrorKept(const LastErrorKept&) = delete;
    LastErrorKept& operator=(const LastErrorKept&) = delete;

private:
    DWORD error_;
};

} // namespace

DebugLog& DebugLog::process()
{
    static DebugLog log;
    return log;
}

void DebugLog::lookUp()
{
    std::call_once(lookedUp_, [this] {
        const DWORD length = GetEnvironmentVariableW(L"PRINTD", path_, MAX_PATH);
        // 0: unset or empty. A longer value does not fit and is ignored rather than cut, which
        // would name some other file.
        enabled_ = length > 0 && length <= kMaxPathLength;
        if (!enabled_)
            path_[0] = 0;
    });
}

bool DebugLog::enabled()
{
    lookUp();
    return enabled_;
}

void DebugLog::print(const wchar_t* format, va_list args)
{
    const LastErrorKept kept;
    if (!format || !enabled())
        return;
    WCHAR line[kMaxLineLength + 1];
    if (_vsnwprintf_s(line, kMaxLineLength + 1, _TRUNCATE, format, args) < 0 && line[0] == 0)
        return; // a format that cannot be expanded leaves nothing to write
    write(line);
}

void DebugLog::write(const wchar_t* text)
{
    const LastErrorKept kept;
    if (!text || !enabled())
        return;
    const std::wstring line(text, wcsnlen(text, kMaxLineLength));
    appendToFile(line);
    OutputDebugStringW(line.c_str());
}

void DebugLog::appendToFile(const std::wstring& line)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    WCHAR stamp[40];
    swprintf_s(stamp, 40, L"%02d/%02d/%04d %02d:%02d:%02d - ", now.wMonth, now.wDay, now.wYear, now.wHour,
               now.wMinute, now.wSecond);
    SharedLogFile::append(path_, std::wstring(stamp) + line);
}

} // namespace VMK
