#pragma once
// A job thread whose queues are drained by a message-only window, for jobs that need a window
// or a message loop on their thread.
#include "VMKThread.h"

#include <windows.h>

#include <atomic>

namespace VMK {

class VmkUiThread : public VMKThread {
public:
    static constexpr UINT kRunJobsMessage = WM_APP + 3000;
    static constexpr const wchar_t* kWindowClass = L"VMK_UI_THREAD_MSG_WNDCLASS";

    // A started thread, or null when no thread could be started. Owned by the caller.
    static VmkUiThread* create();

    VmkUiThread();
    ~VmkUiThread() override;

    // Asks the window's message loop to end and waits up to 1.9 s for the thread to end (the
    // time-out only tells whether to wait at all); then terminates it if needed. Jobs still
    // queued are cancelled and the window is gone.
    void stop(int milliseconds) override;

    // The message-only window, null until the thread has created it.
    HWND window() const noexcept { return m_window.load(); }

protected:
    void run() override;
    void wakeUp() override;

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // Runs queued jobs until both queues are empty, the priority queue first after every job.
    void runQueues();

    // Set once the thread has created its window or failed to: a stop that comes sooner waits
    // for it, since a thread about to have a message loop cannot yet be asked to end it.
    HANDLE m_windowSettled;
    std::atomic<HWND> m_window{nullptr}; // created and destroyed by the thread itself
};

} // namespace VMK
