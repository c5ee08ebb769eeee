/*
 * Blocks SIGINT and SIGTERM in the calling thread and hands them to a detached thread that waits
 * for them. On each signal, that thread either ends the process at once or asks the desktop to end
 * the session.
 */
#include "SessionEndSignals.h"

#include <windows.h>

#include <sim/Desktop.h>
#include <sim/Machine.h>

#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

namespace win32 {
namespace {

BOOL CALLBACK findOwnWindow(HWND window, LPARAM found)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != GetCurrentProcessId())
        return TRUE;
    *reinterpret_cast<bool*>(found) = true;
    // Returning FALSE stops EnumWindows at the first window of this process.
    return FALSE;
}

bool hasTopLevelWindow()
{
    bool found = false;
    EnumWindows(&findOwnWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

} // namespace

void endSessionOnSignals()
{
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    // Threads started later inherit this mask, so the signals stay pending for sigwait instead of
    // taking their default action.
    if (pthread_sigmask(SIG_BLOCK, &signals, nullptr) != 0) {
        std::fprintf(stderr, "SIGINT and SIGTERM keep their default action\n");
        return;
    }
    // The signal set is captured by value, so the thread keeps it after this function returns.
    std::thread([signals] {
        for (;;) {
            int signal = 0;
            if (sigwait(&signals, &signal) != 0)
                continue;
            // The check runs at each signal, so a program whose windows have all closed ends
            // directly, and _Exit skips its exit handlers.
            if (!hasTopLevelWindow())
                std::_Exit(128 + signal);
            // The loop goes on after this, so a later signal asks the windows again.
            sim::Machine::current().component<sim::Desktop>().endSession(false);
        }
    }).detach();
}

} // namespace win32
