// Critical sections: re-entrant locks local to the process. They do not take part in waits
// on the machine clock, as on Windows they are not kernel objects.
#include "CriticalSection.h"

#include "Kernel.h"

#include <mutex>

namespace {

std::recursive_mutex& hostMutex(LPCRITICAL_SECTION section)
{
    return *static_cast<std::recursive_mutex*>(section->DebugInfo);
}

// How many critical sections the calling thread holds, each entry of a re-entered one counted.
thread_local int t_sectionsHeld = 0;

// What preempts the calling thread at its lock releases, and how many sections it held then.
struct Preemption {
    std::function<void()> preempted;
    int sectionsHeld = 0;
    bool running = false;
};
thread_local Preemption* t_preemption = nullptr;

void preemptIfAsked()
{
    Preemption* preemption = t_preemption;
    if (preemption == nullptr || preemption->running || t_sectionsHeld != preemption->sectionsHeld)
        return;
    preemption->running = true;
    preemption->preempted();
    preemption->running = false;
}

} // namespace

namespace win32::kernel {

void preemptAtLockReleases(std::function<void()> preempted)
{
    delete t_preemption;
    t_preemption = preempted ? new Preemption{std::move(preempted), t_sectionsHeld} : nullptr;
}

} // namespace win32::kernel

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
    ++t_sectionsHeld;
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (!hostMutex(section).try_lock())
        return FALSE;
    section->OwningThread = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(GetCurrentThreadId()));
    ++section->RecursionCount;
    ++t_sectionsHeld;
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (--section->RecursionCount == 0)
        section->OwningThread = nullptr;
    hostMutex(section).unlock();
    --t_sectionsHeld;
    if (t_preemption != nullptr)
        preemptIfAsked();
}
