#pragma once
// When a channel's next monitor transaction may start: a delay counted from the end of the
// last transaction. The DDC thread reads and advances it around every transaction while other
// threads may ask for a longer pause (setDelay), so the pair is kept under a lock, and a
// transaction's own outcome never overwrites a pause asked for while it ran.
#include "MapLock.h"

#include <windows.h>

namespace VMK {

class DdcPacing {
public:
    // Delays from here up mean "wait until the monitor answers again".
    static constexpr DWORD kWaitForMonitor = 0x80000000;

    struct State {
        // Low 32 bits of the tick count when the last transaction ended.
        DWORD lastTick = 0;
        // 0: no wait; below kWaitForMonitor: milliseconds after lastTick; else wait for the monitor.
        DWORD delay = 0;
        // Advances with every change that set(); lets finish() see that one came in between.
        unsigned changes = 0;
    };

    // Last tick now, no delay.
    DdcPacing();
    DdcPacing(const DdcPacing&) = delete;
    DdcPacing& operator=(const DdcPacing&) = delete;

    // The low 32 bits of the machine's tick count, the pacing's clock.
    static DWORD now() noexcept;

    State snapshot() const;
    // Any thread: the next transaction waits `delay` counted from now.
    void set(DWORD delay);
    // The DDC thread, at the end of a wait or a transaction that began at `begun`: last tick
    // and delay become these, unless set() was called since.
    void finish(const State& begun, DWORD lastTick, DWORD delay);

    // How long to sleep for `state` at tick `now`: the rest of the delay, or all of it when the
    // ticks are too far apart to tell.
    static DWORD remaining(const State& state, DWORD now) noexcept;

private:
    mutable MapLock lock_;
    State state_;
};

} // namespace VMK
