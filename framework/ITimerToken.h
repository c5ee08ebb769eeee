#pragma once
// A timer on the hidden main window whose job runs on the main thread when it fires.
#include <windows.h>

namespace VMK {

class ITimerToken {
public:
    virtual ~ITimerToken() = default;
    // Sets the timer (again); the argument is not used.
    virtual void start(int unused) = 0;
    virtual void stop() = 0;
    // Stops and starts again, with `intervalMs` when it is not 0.
    virtual void restart(UINT intervalMs) = 0;
    // 1 running, 0 not; a token without a timer answers -1.
    virtual int isRunning() = 0;
    // The timer id; 0 for a token without a timer.
    virtual UINT getId() = 0;
};

} // namespace VMK
