#pragma once
// The DDC/CI plug-in's delayed work: actions that run a while from now on a thread of the
// product's (IExecute::runDetached), which runs only while actions wait. An action scheduled again
// under its key replaces the one waiting. The actions only hand work to the DDC thread, which must
// never sleep for them: a monitor's settling would hold up every other monitor's writes. Shared
// by the plug-in and its waiting thread; once closed, no action runs any more.
#include <MapLock.h>

#include <windows.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace VMK {

class IExecute;

class DdcTimers : public std::enable_shared_from_this<DdcTimers> {
public:
    explicit DdcTimers(IExecute* executor);
    ~DdcTimers();
    DdcTimers(const DdcTimers&) = delete;
    DdcTimers& operator=(const DdcTimers&) = delete;

    // Runs `action` `delayMs` from now, in place of what waits under `key`; false when closed or
    // no thread can wait for it.
    bool schedule(uint64_t key, DWORD delayMs, std::function<void()> action);
    // Lets no action run any more; waits for one that runs.
    void close();

    // The waiting thread's routine: runs the actions as they fall due, until none waits.
    void run();

private:
    struct Entry {
        ULONGLONG dueTick;
        std::function<void()> action;
    };

    IExecute* executor_;       // starts the waiting thread; not owned
    HANDLE wake_;              // set when the waiting thread must look again (scheduled, closed)
    MapLock lock_;             // guards the fields below
    MapLock actionLock_;       // held while an action runs, and by close()
    std::map<uint64_t, Entry> entries_;
    bool waiting_ = false;     // a thread runs run()
    bool closed_ = false;
};

} // namespace VMK
