// Critical sections: re-entrant locks local to the process. They do not take part in waits
// on the machine clock, as on Windows they are not kernel objects.
#include "Kernel.h"

#include <mutex>

namespace {

std::recursive_mutex& hostMutex(LPCRITICAL_SECTION section)
{
    return *static_cast<std::recursive_mutex*>(section->DebugInfo);
}

} // namespace

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    *section = CRITICAL_SECTION{};
    section->DebugInfo = new std::recursive_mutex;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION section, DWORD spinCount)
{
    InitializeCriticalSection(section);
    section->SpinCount = spinCount;
    return TRUE;
}

BOOL WINAPI InitializeCriticalSectionEx(LPCRITICAL_SECTION section, DWORD spinCount, DWORD)
{
    return InitializeCriticalSectionAndSpinCount(section, spinCount);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    delete &hostMutex(section);
    section->DebugInfo = nullptr;
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION section)
{
    hostMutex(section).lock();
    section->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    ++section->RecursionCount;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!hostMutex(section).try_lock())
        return FALSE;
    section->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    ++section->RecursionCount;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (--section->RecursionCount == 0)
        section->OwningThread = nullptr;
    hostMutex(section).unlock();
}
