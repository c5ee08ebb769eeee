#pragma once
// The handle callers keep of a timer: forwards every operation to the timer it holds. Copies
// share the timer.
#include "ITimerToken.h"

#include <memory>

namespace VMK {

class TimerToken : public ITimerToken {
public:
    TimerToken() = default;
    explicit TimerToken(std::shared_ptr<ITimerToken> timer) : m_timer(std::move(timer)) {}

    void start(int unused) override;
    void stop() override;
    void restart(UINT intervalMs) override;
    int isRunning() override;
    UINT getId() override;

    // True when the token holds a timer.
    explicit operator bool() const noexcept { return m_timer != nullptr; }

private:
    std::shared_ptr<ITimerToken> m_timer; // null for an empty token
};

} // namespace VMK
