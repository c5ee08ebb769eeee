#pragma once
// Coalesces requests to refresh the shell context menu onto one job on the product's worker,
// so that a burst of events (a slider's every step) costs a few builds, and no build runs
// inside the event bus's dispatch, where a reader holding the block's mutex would stall every
// event. Any thread.
#include <IExecute.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace VMK {

class MenuRefreshQueue {
public:
    // `refresh` runs on the worker, one at a time.
    explicit MenuRefreshQueue(std::function<void()> refresh);
    // Closes the queue.
    ~MenuRefreshQueue();
    MenuRefreshQueue(const MenuRefreshQueue&) = delete;
    MenuRefreshQueue& operator=(const MenuRefreshQueue&) = delete;

    // Queues a refresh on `dispatcher`'s worker unless one is queued and not started yet.
    void request(IExecute* dispatcher);
    // Waits for a running refresh and runs none from now on.
    void close();

    // The coalescing key of the refresh job: a queued one replaces those before it.
    static constexpr int kJobKey = 0x434D4E55;

    struct State {
        std::mutex running;               // held while a refresh runs
        std::function<void()> refresh;    // empty once closed
        std::atomic<bool> queued{false};  // a job is queued and has not started
    };

private:
    std::shared_ptr<State> m_state;
};

} // namespace VMK
