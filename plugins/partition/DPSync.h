#pragma once
// Which process of the Windows session follows window drags: the one whose owner thread holds
// the election mutex. Every other process with the partition waits on that mutex as a candidate
// and takes over as soon as the owner ends (the system releases or abandons its mutex).
#include <windows.h>

namespace VMK {

// The names other processes of the session find each other by.
constexpr const wchar_t* kPartitionMarkerMutex = L"DP_Sync_Mutex-862B5ADA-B38E-4F45-B2D0-19622AE6893";
constexpr const wchar_t* kPartitionElectionMutex = L"DP-862B5ADA-B38E-4F45-B2D0-19622AE6893";
constexpr const wchar_t* kPartitionOwnerEvent = L"DP_Owner_7D46CD6A-EB9B-40AA-9291-8D428727CCF6";

// True while this process owns the partition.
bool isPartitionOwner();

class DPSync {
public:
    // How long the owner thread waits in one round before it waits again.
    static constexpr DWORD kRoundMs = 5000;

    // Creates the marker mutex (never waited on): a process with the partition runs.
    DPSync();
    // Stops the owner thread when stop() was not called.
    virtual ~DPSync();
    DPSync(const DPSync&) = delete;
    DPSync& operator=(const DPSync&) = delete;

    // The process's one object, null when none was made; set and cleared by its owner.
    static DPSync* process();
    static void setProcess(DPSync* sync);

    // Starts the owner thread unless it runs; true when it runs afterwards.
    bool startOwnerThread();
    bool ownerThreadRuns() const;
    // Closes the marker; ends the owner thread (it wakes at once on its stop event and gives up
    // ownership) and waits for it. Never terminates it: it may hold the election mutex.
    void stop();

private:
    static DWORD WINAPI ownerThreadMain(void* stopEvent);

    HANDLE m_marker = nullptr;      // the marker mutex
    HANDLE m_thread = nullptr;      // the owner thread; null while none runs
    HANDLE m_stopEvent = nullptr;   // manual-reset, made before the thread starts
    CRITICAL_SECTION m_lock;        // guards the three handles
};

} // namespace VMK
