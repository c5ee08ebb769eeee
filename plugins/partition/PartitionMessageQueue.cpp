/*
 * Keeps partition messages in a growable ring under m_lock and has the attached dispatcher handle
 * them with one posted job per record. queue appends a record and counts it as owed a job, and
 * postWaitingJobs posts the owed jobs while a target is set. Each job pops whatever record is
 * oldest, so records are handled in queueing order whichever job runs. detachDispatcher marks
 * every queued record as owed again, so the next attachDispatcher reposts them all.
 */
#include "PartitionMessageQueue.h"

#include "DPDropRect.h"
#include "DPEditSnapshot.h"

#include <IExecute.h>
#include <IVMKThread.h>
#include <VMKJobBase.h>

#include <memory>

namespace VMK {

namespace {

// Size of the first allocation; each later allocation doubles the previous size.
constexpr size_t kFirstCapacity = 16;

// One record's turn on the dispatcher's thread.
class HandleOldestJob : public VMKJobBase {
public:
    explicit HandleOldestJob(PartitionMessageQueue* queue) : VMKJobBase(0), m_queue(queue) {}
    // Returns true even when handleOldest found nothing to hand over.
    WorkResult run(WorkOperation*) override
    {
        m_queue->handleOldest();
        return WorkResult::of<bool>(true);
    }

private:
    PartitionMessageQueue* m_queue; // the process's queue, which outlives its jobs
};

} // namespace

void freePartitionMessageData(const PartitionMessage& record)
{
    // Only the three drop kinds and the save-edit kind own heap data; other messages are left
    // alone even when their data is nonzero.
    switch (record.message) {
    case kPreviewDropMessage:
    case kSnapToDropMessage:
    case kPlaceOnDropMessage:
        delete reinterpret_cast<DPDropRect*>(record.data);
        break;
    case kSaveEditMessage:
        delete reinterpret_cast<DPEditSnapshot*>(record.data);
        break;
    default:
        break;
    }
}

PartitionMessageQueue::~PartitionMessageQueue()
{
    MapLock::Guard guard(m_lock);
    // Walks the live records from m_head, wrapping at the ring's size, so only records never
    // handed to a handler are freed.
    for (size_t i = 0; i < m_count; ++i)
        freePartitionMessageData(m_ring[(m_head + i) % m_ring.size()]);
    m_count = 0;
}

PartitionMessageQueue& PartitionMessageQueue::process()
{
    static PartitionMessageQueue queue;
    return queue;
}

void PartitionMessageQueue::queue(int32_t message, INT_PTR value, INT_PTR data, HWND window)
{
    PartitionMessage record{};
    record.size = static_cast<int32_t>(sizeof(PartitionMessage));
    record.window = window;
    record.message = message;
    record.reserved = 0;
    record.value = value;
    record.data = data;
    {
        MapLock::Guard guard(m_lock);
        appendLocked(record);
        ++m_withoutJob;
    }
    // Posted after the lock is dropped, because a job posted from the dispatcher's thread runs at
    // once and takes the lock in handleOldest.
    postWaitingJobs();
}

void PartitionMessageQueue::appendLocked(const PartitionMessage& record)
{
    // Full: the records are copied oldest first into twice the space. Example: 16 slots, head 10
    // and count 16 copy slots 10 to 15 and then 0 to 9 into slots 0 to 15 of 32, and the new
    // record lands in slot 16.
    if (m_count == m_ring.size()) {
        std::vector<PartitionMessage> grown(m_ring.empty() ? kFirstCapacity : m_ring.size() * 2);
        for (size_t i = 0; i < m_count; ++i)
            grown[i] = m_ring[(m_head + i) % m_ring.size()];
        m_ring.swap(grown);
        m_head = 0;
        ++m_allocations;
    }
    m_ring[(m_head + m_count) % m_ring.size()] = record;
    ++m_count;
}

void PartitionMessageQueue::postWaitingJobs()
{
    for (;;) {
        Target target;
        {
            MapLock::Guard guard(m_lock);
            // Each turn claims one owed job under the lock; without a target the count stays for
            // attachDispatcher.
            if (m_withoutJob == 0 || m_target.thread == nullptr)
                return;
            target = m_target;
            --m_withoutJob;
        }
        // Posted outside the lock: on the dispatcher's own thread the job runs at once.
        std::shared_ptr<IVMKJob> job = std::make_shared<HandleOldestJob>(this);
        // A refused post returns the claim and stops; the record waits for the next queue or
        // attach to retry.
        if (!target.execute->runOnThread(target.thread, &job, nullptr, IVMKThread::kPostPriority)) {
            MapLock::Guard guard(m_lock);
            ++m_withoutJob;
            return;
        }
    }
}

bool PartitionMessageQueue::attachDispatcher(IExecute* execute, IVMKThread* thread, IPartitionMessageHandler* handler)
{
    {
        MapLock::Guard guard(m_lock);
        // Reattaching the same handler only moves the target; a different handler is refused while
        // one is attached.
        if (execute == nullptr || thread == nullptr || handler == nullptr ||
            (m_handler != nullptr && m_handler != handler))
            return false;
        m_target = Target{execute, thread};
        m_handler = handler;
    }
    postWaitingJobs();
    return true;
}

bool PartitionMessageQueue::servedByOther(const IPartitionMessageHandler* handler) const
{
    MapLock::Guard guard(m_lock);
    return m_handler != nullptr && m_handler != handler;
}

void PartitionMessageQueue::detachDispatcher()
{
    MapLock::Guard guard(m_lock);
    m_target = Target{};
    m_handler = nullptr;
    // The jobs already posted die with the dispatcher's thread.
    m_withoutJob = m_count;
}

void PartitionMessageQueue::handleOldest()
{
    PartitionMessage record{};
    IPartitionMessageHandler* handler = nullptr;
    {
        MapLock::Guard guard(m_lock);
        // A job left over from a detach, or one whose record an earlier job took, does nothing.
        if (m_count == 0 || m_handler == nullptr)
            return;
        record = m_ring[m_head];
        m_head = (m_head + 1) % m_ring.size();
        --m_count;
        handler = m_handler;
    }
    // Called outside the lock, so the handler can queue further messages.
    handler->handlePartitionMessage(record);
}

size_t PartitionMessageQueue::pending() const
{
    MapLock::Guard guard(m_lock);
    return m_count;
}

size_t PartitionMessageQueue::storageAllocations() const
{
    MapLock::Guard guard(m_lock);
    return m_allocations;
}

void queuePartitionMessage(int32_t message, INT_PTR value, INT_PTR data, HWND window)
{
    PartitionMessageQueue::process().queue(message, value, data, window);
}

} // namespace VMK
