#pragma once
// The one running instance: a named mutex that two simultaneous starts cannot both create, and
// the running instance's hidden window, which a later start hands its request to.
#include <windows.h>

namespace VMK {

class SingleInstance {
public:
    static constexpr const wchar_t* kMutexName = L"TAVOMonovue_SingleInstance";
    // How long a start that lost the mutex waits for the winner's window to appear.
    static constexpr DWORD kWindowWaitMs = 5000;

    SingleInstance() = default;
    // Closes the mutex: the next start may run.
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process is the first instance; a mutex that cannot be made counts as first.
    bool claim();
    // The running instance's hidden window: found at once, or, when another instance holds the
    // mutex, as soon as it appears within kWindowWaitMs. Null when there is none.
    HWND findRunning(bool anotherHoldsMutex) const;

private:
    HANDLE m_mutex = nullptr;  // held for the life of the instance
};

} // namespace VMK
