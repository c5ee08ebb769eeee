#pragma once
// The machine's one clock. Every Sleep, tick count, wait time-out, timer and monitor delay
// runs on it. It runs at real speed unless a test speeds it up; machine time stays
// continuous across a change of speed, and waits in progress are woken so that they
// re-measure what is left of them at the new speed.
//
// A test of timing rules can make it stepped instead: machine time then stands still while any
// thread of the machine runs, and the platform's waits move it on to the earliest time a thread
// waits for once every thread waits. What such a test measures no longer depends on how fast a
// busy host runs the threads, and a wait costs the host no time at all.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace sim {

// A calendar date and time, as the machine's wall clock shows it.
struct CalendarTime {
    int year, month, day, hour, minute, second, millisecond, dayOfWeek;
};

class Clock {
public:
    // uptimeMs: the machine time at which the clock starts (Windows tick counts start at boot).
    // bootUnixMs: the wall-clock date of machine time 0, in milliseconds since 1970 (UTC).
    // stepped: the clock starts in stepped time (see above), so that not even the host's pause
    // between making it and stepping it runs machine time on.
    Clock(double speed, uint64_t uptimeMs, int64_t bootUnixMs, int utcOffsetMinutes, bool stepped = false);

    // Machine time since boot.
    uint64_t nowUs() const;
    uint64_t nowMs() const { return nowUs() / 1000; }
    // The machine time at which the clock started: what a description's times are counted from.
    uint64_t startUs() const noexcept { return startUs_; }

    double speed() const;
    // Speeds the machine up (50 makes 5000 ms of machine time pass in 100 ms).
    void setSpeed(double factor);

    // Stepped time (see above); turning it off lets machine time run on at the current speed
    // from where it stands.
    void setStepped(bool stepped);
    bool stepped() const;
    // In stepped time: moves machine time on to `machineUs` (never back). The platform's waits
    // call it once every thread of the machine waits.
    void advanceTo(uint64_t machineUs);
    // In stepped time, how long the platform's waits let nothing happen (in host time) before
    // they move machine time on although a thread of the machine does not wait: one blocked
    // outside the machine's waits (on a host lock, another process, a join) would otherwise
    // hold the clock for good. A thread the host is merely slow to run never counts as blocked.
    static constexpr std::chrono::milliseconds kSteppedPatience{10000};
    std::chrono::milliseconds steppedPatience() const;
    // Tests of that rule shorten it.
    void setSteppedPatience(std::chrono::milliseconds patience);

    // Host wall time that a span of machine time takes at the current speed.
    std::chrono::nanoseconds toWall(uint64_t machineUs) const;

    // Far beyond what a loaded host makes a thread wait: two cores shared by three whole test
    // runs at once, and a disk whose every flush takes its turn behind other builds', stretched
    // the program's start past 10 s.
    static constexpr std::chrono::seconds kHostPatience{60};
    // A wait for what another thread of the machine does: looks at `ready` after each `pause`
    // until it holds (true), and gives up (false) only once `machineMs` of machine time and
    // `hostPatience` of the host's own time have both passed. A sped-up clock runs on while a
    // loaded host starves the thread waited for, so only one that truly never gets there should
    // fail the wait. A wait that expects nothing to happen gives no host patience: it then ends
    // with its machine time.
    bool waitPatiently(const std::function<bool()>& ready, const std::function<void()>& pause, uint64_t machineMs,
                       std::chrono::nanoseconds hostPatience = kHostPatience) const;

    // Called (without the clock's lock) after every change of speed; the kernel layer
    // registers the condition variables its waits use.
    void onSpeedChange(std::function<void()> listener);

    // The machine's wall clock.
    int64_t unixMs() const;
    CalendarTime utcTime() const;
    CalendarTime localTime() const;
    int utcOffsetMinutes() const { return utcOffsetMinutes_; }

private:
    using Host = std::chrono::steady_clock;

    // With mutex_ held: makes the current machine time the base, measured from now on.
    void rebaseLocked();

    const uint64_t startUs_;
    mutable std::mutex mutex_;
    double speed_;
    bool stepped_ = false;
    std::chrono::milliseconds steppedPatience_ = kSteppedPatience;
    Host::time_point hostBase_;
    uint64_t machineBaseUs_;
    int64_t bootUnixMs_;
    int utcOffsetMinutes_;
    std::vector<std::function<void()>> speedListeners_;
};

CalendarTime calendarFromUnixMs(int64_t unixMs);
// The inverse: the calendar fields (day of week ignored) as milliseconds since 1970.
int64_t unixMsFromCalendar(const CalendarTime& time);

} // namespace sim
