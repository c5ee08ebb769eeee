#include "DebugLog.h"

#include "Utf16Le.h"

#include <string>

namespace VMK {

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
    if (!format || !enabled())
        return;
    WCHAR line[kMaxLineLength + 1];
    if (_vsnwprintf_s(line, kMaxLineLength + 1, _TRUNCATE, format, args) < 0 && line[0] == 0)
        return; // a format that cannot be expanded leaves nothing to write
    write(line);
}

void DebugLog::write(const wchar_t* text)
{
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
    const std::string bytes = EncodeUtf16Le(std::wstring(stamp) + line);

    std::lock_guard guard(fileLock_);
    // Append-only access makes every write land at the end of the file, and sharing lets other
    // writers (other threads' handles, other processes logging to the same file) in meanwhile.
    const HANDLE file = CreateFileW(path_, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    // One write for stamp and text keeps the line whole even beside another process.
    if (WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
        FlushFileBuffers(file);
    CloseHandle(file);
}

} // namespace VMK
