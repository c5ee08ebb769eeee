#pragma once
// A one-shot timer of the main window that calls back some time after it was armed, again each
// time it is armed anew. The timer may fire on the main thread while its owner goes away: once
// ended, a timer that fires late reaches nothing.
#include <windows.h>

#include <functional>
#include <memory>

namespace VMK {

class IExecute;

class PresetRetryTimer {
public:
    PresetRetryTimer(UINT timerId, UINT intervalMs, std::function<void()> fired);
    ~PresetRetryTimer();
    PresetRetryTimer(const PresetRetryTimer&) = delete;
    PresetRetryTimer& operator=(const PresetRetryTimer&) = delete;

    // (Re)starts the interval; false when no timer could be set (no main window) or it ended.
    bool arm(IExecute* dispatcher);
    // From now on nothing is called back; waits for a call under way.
    void end();

    struct Shared; // what the timer's job and the owner share

private:
    std::shared_ptr<Shared> m_shared; // shared with the timer's job
    UINT m_timerId;
    UINT m_intervalMs;
};

} // namespace VMK
