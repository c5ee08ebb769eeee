#include "FrameworkTrace.h"

#include <atomic>
#include <cstdarg>

namespace {

constexpr size_t kTraceCapacity = 2048;

std::atomic<int> traceLevel{0};

void sendTrace(const wchar_t* format, va_list args)
{
    wchar_t line[kTraceCapacity] = {};
    // A line longer than the buffer is cut, never refused: a trace is only a hint.
    _vsnwprintf_s(line, kTraceCapacity, _TRUNCATE, format, args);
    OutputDebugStringW(line);
}

} // namespace

int GetTraceLevel() noexcept { return traceLevel.load(); }

void SetTraceLevel(int level) noexcept { traceLevel.store(level); }

void traceInfo(const wchar_t* format, ...)
{
    if (GetTraceLevel() <= 2)
        return;
    va_list args;
    va_start(args, format);
    sendTrace(format, args);
    va_end(args);
}

void traceError(const wchar_t* format, ...)
{
    if (GetTraceLevel() <= 0)
        return;
    va_list args;
    va_start(args, format);
    sendTrace(format, args);
    va_end(args);
}
