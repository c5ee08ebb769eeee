// Time, all of it read from the machine's clock.
#include "Kernel.h"

#include <sim/Machine.h>


namespace {

// FILETIME counts 100 ns intervals since 1601-01-01 (UTC).
constexpr int64_t kUnixEpochIn1601Ms = 11644473600000LL;

sim::Clock& machineClock()
{
    return sim::Machine::current().clock();
}

void toSystemTime(const sim::CalendarTime& t, LPSYSTEMTIME out)
{
    out->wYear = static_cast<WORD>(t.year);
    out->wMonth = static_cast<WORD>(t.month);
    out->wDayOfWeek = static_cast<WORD>(t.dayOfWeek);
    out->wDay = static_cast<WORD>(t.day);
    out->wHour = static_cast<WORD>(t.hour);
    out->wMinute = static_cast<WORD>(t.minute);
    out->wSecond = static_cast<WORD>(t.second);
    out->wMilliseconds = static_cast<WORD>(t.millisecond);
}

void toFileTime(int64_t unixMs, LPFILETIME out)
{
    const uint64_t ticks = static_cast<uint64_t>(unixMs + kUnixEpochIn1601Ms) * 10000;
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
}

} // namespace

using namespace win32::kernel;

DWORD WINAPI SleepEx(DWORD milliseconds, BOOL)
{
    if (milliseconds == 0) {
        yieldTurn();
        return 0;
    }
    const uint64_t deadline = deadlineAfter(milliseconds);
    std::unique_lock held(lock());
    waitUntil(held, deadline, [] { return false; });
    return 0;
}

void WINAPI Sleep(DWORD milliseconds)
{
    SleepEx(milliseconds, FALSE);
}

DWORD WINAPI GetTickCount()
{
    return static_cast<DWORD>(machineClock().nowMs());
}

ULONGLONG WINAPI GetTickCount64()
{
    return machineClock().nowMs();
}

void WINAPI GetLocalTime(LPSYSTEMTIME time)
{
    toSystemTime(machineClock().localTime(), time);
}

void WINAPI GetSystemTime(LPSYSTEMTIME time)
{
    toSystemTime(machineClock().utcTime(), time);
}

void WINAPI GetSystemTimeAsFileTime(LPFILETIME time)
{
    toFileTime(machineClock().unixMs(), time);
}

BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME* systemTime, LPFILETIME fileTime)
{
    if (!systemTime || !fileTime || systemTime->wMonth < 1 || systemTime->wMonth > 12 || systemTime->wDay < 1 ||
        systemTime->wDay > 31 || systemTime->wHour > 23 || systemTime->wMinute > 59 || systemTime->wSecond > 59 ||
        systemTime->wMilliseconds > 999 || systemTime->wYear < 1601) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const sim::CalendarTime t{systemTime->wYear, systemTime->wMonth,  systemTime->wDay,          systemTime->wHour,
                              systemTime->wMinute, systemTime->wSecond, systemTime->wMilliseconds, 0};
    toFileTime(sim::unixMsFromCalendar(t), fileTime);
    return TRUE;
}

BOOL WINAPI FileTimeToSystemTime(const FILETIME* fileTime, LPSYSTEMTIME systemTime)
{
    if (!fileTime || !systemTime) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const uint64_t ticks = (uint64_t{fileTime->dwHighDateTime} << 32) | fileTime->dwLowDateTime;
    toSystemTime(sim::calendarFromUnixMs(static_cast<int64_t>(ticks / 10000) - kUnixEpochIn1601Ms), systemTime);
    return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency)
{
    frequency->QuadPart = 10000000; // 100 ns ticks, as current Windows reports
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count)
{
    count->QuadPart = static_cast<LONGLONG>(machineClock().nowUs() * 10);
    return TRUE;
}
