/*
 * Keeps the simulated machine's time as microseconds since boot. While running, it is a base value
 * plus the host's steady-clock time since a base host instant, scaled by a speed factor. When
 * stepped it stands still, and only advanceTo moves it forward. Every change of speed or stepping
 * first rebases, folding the elapsed time into the base, so the change applies only from that
 * moment. Wall-clock and calendar times add the boot Unix time and the UTC offset. Speed listeners
 * run after the lock is released.
 */
#include "sim/Clock.h"

namespace sim {

// A speed of zero or less falls back to 1.0. The first machine base is the given uptime.
Clock::Clock(double speed, uint64_t uptimeMs, int64_t bootUnixMs, int utcOffsetMinutes, bool stepped)
    : startUs_(uptimeMs * 1000),
      speed_(speed > 0 ? speed : 1.0),
      stepped_(stepped),
      hostBase_(Host::now()),
      machineBaseUs_(uptimeMs * 1000),
      bootUnixMs_(bootUnixMs),
      utcOffsetMinutes_(utcOffsetMinutes)
{
}

uint64_t Clock::nowUs() const
{
    std::lock_guard lock(mutex_);
    if (stepped_)
        return machineBaseUs_;
    const auto hostElapsed = std::chrono::duration<double, std::micro>(Host::now() - hostBase_).count();
    // Example: at speed 2.0, 1500 µs of host time since the base adds 3000 µs of machine time.
    return machineBaseUs_ + static_cast<uint64_t>(hostElapsed * speed_);
}

double Clock::speed() const
{
    std::lock_guard lock(mutex_);
    return speed_;
}

void Clock::setSpeed(double factor)
{
    if (factor <= 0)
        return;
    // Listeners are copied under the lock and called after it is released, so a listener may call
    // back into the clock without deadlocking.
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        rebaseLocked();
        speed_ = factor;
        listeners = speedListeners_;
    }
    for (auto& listener : listeners)
        listener();
}

void Clock::setStepped(bool stepped)
{
    std::vector<std::function<void()>> listeners;
    {
        std::lock_guard lock(mutex_);
        rebaseLocked();
        stepped_ = stepped;
        listeners = speedListeners_;
    }
    for (auto& listener : listeners)
        listener();
}

bool Clock::stepped() const
{
    std::lock_guard lock(mutex_);
    return stepped_;
}

void Clock::advanceTo(uint64_t machineUs)
{
    std::lock_guard lock(mutex_);
    // Only moves the clock forward, and only while stepped; a running clock ignores it.
    if (stepped_ && machineUs > machineBaseUs_)
        machineBaseUs_ = machineUs;
}

std::chrono::milliseconds Clock::steppedPatience() const
{
    std::lock_guard lock(mutex_);
    return steppedPatience_;
}

void Clock::setSteppedPatience(std::chrono::milliseconds patience)
{
    std::lock_guard lock(mutex_);
    steppedPatience_ = patience;
}

// Must be called with mutex_ held. It folds the time elapsed at the current speed into the base,
// so the speed set next applies only from now on.
void Clock::rebaseLocked()
{
    const auto now = Host::now();
    if (!stepped_) {
        const auto hostElapsed = std::chrono::duration<double, std::micro>(now - hostBase_).count();
        machineBaseUs_ += static_cast<uint64_t>(hostElapsed * speed_);
    }
    hostBase_ = now;
}

std::chrono::nanoseconds Clock::toWall(uint64_t machineUs) const
{
    // Divides by the speed to get host time: at speed 4.0, 1000 µs of machine time is 250 000 ns
    // of wall time.
    const double wallNs = static_cast<double>(machineUs) * 1000.0 / speed();
    // Keep far-off deadlines within what condition variables accept.
    constexpr double kLongest = 24.0 * 3600 * 1e9;
    return std::chrono::nanoseconds(static_cast<int64_t>(wallNs < kLongest ? wallNs : kLongest));
}

bool Clock::waitPatiently(const std::function<bool()>& ready, const std::function<void()>& pause, uint64_t machineMs,
                          std::chrono::nanoseconds hostPatience) const
{
    // Returns false only once both the machine-time budget and the host patience are spent. A fast
    // or stepped clock therefore still waits at least hostPatience of real time, calling pause
    // between checks of ready.
    const uint64_t machineEndUs = nowUs() + machineMs * 1000;
    const Host::time_point hostEnd = Host::now() + hostPatience;
    while (!ready()) {
        if (nowUs() >= machineEndUs && Host::now() >= hostEnd)
            return false;
        pause();
    }
    return true;
}

void Clock::onSpeedChange(std::function<void()> listener)
{
    std::lock_guard lock(mutex_);
    speedListeners_.push_back(std::move(listener));
}

int64_t Clock::unixMs() const
{
    return bootUnixMs_ + static_cast<int64_t>(nowMs());
}

CalendarTime Clock::utcTime() const
{
    return calendarFromUnixMs(unixMs());
}

CalendarTime Clock::localTime() const
{
    // The offset is in minutes: +60 adds 3 600 000 ms before the calendar conversion.
    return calendarFromUnixMs(unixMs() + int64_t{utcOffsetMinutes_} * 60000);
}

CalendarTime calendarFromUnixMs(int64_t unixMs)
{
    // Civil-from-days (proleptic Gregorian), exact for any date after 1970.
    int64_t days = unixMs / 86400000;
    // The days are floored toward negative infinity: -1 ms gives day -1 with 86 399 999 ms into
    // it.
    int64_t msOfDay = unixMs % 86400000;
    if (msOfDay < 0) {
        msOfDay += 86400000;
        --days;
    }
    const int64_t z = days + 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t day = doy - (153 * mp + 2) / 5 + 1;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    const int64_t year = yoe + era * 400 + (month <= 2 ? 1 : 0);

    CalendarTime t{};
    t.year = static_cast<int>(year);
    t.month = static_cast<int>(month);
    t.day = static_cast<int>(day);
    t.hour = static_cast<int>(msOfDay / 3600000);
    t.minute = static_cast<int>(msOfDay / 60000 % 60);
    t.second = static_cast<int>(msOfDay / 1000 % 60);
    t.millisecond = static_cast<int>(msOfDay % 1000);
    t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7); // 1970-01-01 was a Thursday (4)
    return t;
}

} // namespace sim

namespace sim {

int64_t unixMsFromCalendar(const CalendarTime& time)
{
    // Days-from-civil (proleptic Gregorian).
    const int y = time.year - (time.month <= 2);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = y - era * 400;
    // Months count from March, so February's leap day falls last. Example: 1 March gives doy 0,
    // and 1 January gives (153*10+2)/5 = 306.
    const int doy = (153 * (time.month + (time.month > 2 ? -3 : 9)) + 2) / 5 + time.day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const int64_t days = int64_t{era} * 146097 + doe - 719468;
    return ((days * 24 + time.hour) * 60 + time.minute) * 60000 + int64_t{time.second} * 1000 + time.millisecond;
}

} // namespace sim
