#pragma once
// The retry of a store's write while changes wait for its file: a repeating timer of the
// product's main window that hands the store's write to the store's own thread at every
// interval, one at a time (a write still queued is not queued again). Once ended nothing is
// called any more, even by a timer or a job that fires late.
#include "IVMKJob.h"
#include "TimerToken.h"

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>

namespace VMK {

class IExecute;

// Where and how a store's write runs when the keeper of its waiting changes asks for it.
struct WaitingChangesWriter {
    // The running product's dispatcher, whose main-window timer counts the interval; null while
    // no product runs (then nothing is retried).
    std::function<IExecute*()> dispatcher;
    // Hands a job to the store's own thread; true when it was queued. Empty: the write runs on
    // the main thread, where the timer fires.
    std::function<bool(std::shared_ptr<IVMKJob>)> post;
    // The store's whole save (its file read first when it must be, written, the pages told).
    std::function<void()> write;
};

class WaitingChangesRetry {
public:
    // How often a write is tried again while changes wait.
    static constexpr UINT kIntervalMs = 3000;

    WaitingChangesRetry();
    // Ends the retry.
    ~WaitingChangesRetry();
    WaitingChangesRetry(const WaitingChangesRetry&) = delete;
    WaitingChangesRetry& operator=(const WaitingChangesRetry&) = delete;

    void setWriter(WaitingChangesWriter writer);
    // Starts the timer unless it runs (or the retry ended, or no product runs).
    void arm();
    // Stops the timer.
    void disarm();
    // From now on nothing is called; waits for a write under way on another thread. Never called
    // from the store's write itself.
    void end();

    struct Shared; // what the timer's and the write's jobs share with the retry

private:
    std::shared_ptr<Shared> m_shared;
    std::mutex m_timerLock;   // guards the two below
    TimerToken m_timer;       // the running timer, if any
    std::function<IExecute*()> m_dispatcher;
};

} // namespace VMK
