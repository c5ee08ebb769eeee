#include "DPSync.h"

#include <DebugPrint.h>

#include <atomic>

namespace VMK {

namespace {

// 1 while the owner thread holds the election mutex; written only by the owner thread.
volatile LONG g_ownerFlag = 0;
std::atomic<DPSync*> g_process{nullptr};

} // namespace

bool isPartitionOwner()
{
    return InterlockedCompareExchange(&g_ownerFlag, 0, 0) == 1;
}

DPSync::DPSync()
{
    InitializeCriticalSection(&m_lock);
    m_marker = CreateMutexW(nullptr, FALSE, kPartitionMarkerMutex);
    if (m_marker == nullptr)
        DebugPrint(L"DPSync: the marker mutex could not be created (error %lu)\n", GetLastError());
}

DPSync::~DPSync()
{
    stop();
    DeleteCriticalSection(&m_lock);
}

DPSync* DPSync::process()
{
    return g_process.load();
}

void DPSync::setProcess(DPSync* sync)
{
    g_process.store(sync);
}

bool DPSync::startOwnerThread()
{
    EnterCriticalSection(&m_lock);
    if (m_thread == nullptr) {
        m_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        if (m_stopEvent != nullptr)
            m_thread = CreateThread(nullptr, 0, &DPSync::ownerThreadMain, m_stopEvent, 0, nullptr);
        if (m_thread == nullptr) {
            DebugPrint(L"DPSync: the owner thread could not be started (error %lu)\n", GetLastError());
            if (m_stopEvent != nullptr)
                CloseHandle(m_stopEvent);
            m_stopEvent = nullptr;
        }
    }
    const bool runs = m_thread != nullptr;
    LeaveCriticalSection(&m_lock);
    return runs;
}

bool DPSync::ownerThreadRuns() const
{
    EnterCriticalSection(const_cast<CRITICAL_SECTION*>(&m_lock));
    const bool runs = m_thread != nullptr;
    LeaveCriticalSection(const_cast<CRITICAL_SECTION*>(&m_lock));
    return runs;
}

void DPSync::stop()
{
    EnterCriticalSection(&m_lock);
    if (m_marker != nullptr) {
        CloseHandle(m_marker);
        m_marker = nullptr;
    }
    const HANDLE thread = m_thread;
    const HANDLE stopEvent = m_stopEvent;
    m_thread = nullptr;
    m_stopEvent = nullptr;
    LeaveCriticalSection(&m_lock);
    if (thread == nullptr)
        return;
    SetEvent(stopEvent);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(stopEvent);
}

DWORD WINAPI DPSync::ownerThreadMain(void* stopEvent)
{
    const HANDLE stop = static_cast<HANDLE>(stopEvent);
    const HANDLE election = CreateMutexW(nullptr, FALSE, kPartitionElectionMutex);
    const HANDLE ownerEvent = CreateEventW(nullptr, TRUE, FALSE, kPartitionOwnerEvent);
    if (election == nullptr)
        DebugPrint(L"DPSync: the election mutex could not be opened (error %lu)\n", GetLastError());
    bool holds = false;
    for (;;) {
        const HANDLE handles[2] = {stop, election};
        const DWORD count = (!holds && election != nullptr) ? 2 : 1;
        const DWORD result = WaitForMultipleObjects(count, handles, FALSE, kRoundMs);
        if (result == WAIT_OBJECT_0)
            break;
        // An abandoned mutex (the owner before ended without releasing it) is held by this
        // thread all the same.
        if (result == WAIT_OBJECT_0 + 1 || result == WAIT_ABANDONED_0 + 1) {
            holds = true;
            InterlockedExchange(&g_ownerFlag, 1);
        }
    }
    InterlockedExchange(&g_ownerFlag, 0);
    if (holds)
        ReleaseMutex(election);
    if (election != nullptr)
        CloseHandle(election);
    if (ownerEvent != nullptr)
        CloseHandle(ownerEvent);
    return 0;
}

} // namespace VMK
