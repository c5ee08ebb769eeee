#pragma once
// Who handles a write the monitor refuses. A write job is posted before the listeners hear of
// the new value, so that a read one of them asks for on that news queues behind the write and
// reads what was written. The job may then be refused on the DDC thread before the caller has
// told the listeners: handled at once, the value put back would reach them before the refused
// one. So a refusal that comes first is left to the caller, who has it handled once the
// listeners know of the value; one that comes later is handled where it happens.
#include <atomic>

namespace VMK {

class DdcWriteAnnouncement {
public:
    // The caller has told the listeners of the value. False when the monitor refused it before:
    // the caller then has the refusal handled on the DDC thread.
    bool announce() noexcept
    {
        int expected = kPending;
        return state_.compare_exchange_strong(expected, kAnnounced);
    }

    // On the DDC thread, for a refused write: true when the listeners know of the value, so
    // the refusal is handled now; false leaves it to the caller.
    bool refuseAfterAnnouncement() noexcept
    {
        int expected = kPending;
        return !state_.compare_exchange_strong(expected, kRefusedFirst);
    }

private:
    static constexpr int kPending = 0;
    static constexpr int kAnnounced = 1;
    static constexpr int kRefusedFirst = 2;

    std::atomic<int> state_{kPending};
};

} // namespace VMK
