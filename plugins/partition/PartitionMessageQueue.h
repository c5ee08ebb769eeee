#pragma once
// The process's queue of partition messages. Any thread queues; one job per record is posted
// to the dispatcher's thread, and each job hands the oldest record to the dispatcher, so every
// record is handled once and in queueing order (a record queued from the dispatcher's own
// thread is handled at once, nested in the handler that queued it).
//
// Until the dispatcher exists, and after it is gone, records wait and no job is posted: a job
// for a thread that does not exist would run on the product's worker, where nothing can handle
// it. Records still queued when the queue is destroyed are freed with their heap data.
#include "PartitionMessage.h"

#include <MapLock.h>

#include <cstddef>
#include <vector>

namespace VMK {

class IExecute;
class IVMKThread;

// The dispatcher's side: called on its thread with each record in turn; it owns the record's
// heap data from then on.
class IPartitionMessageHandler {
public:
    virtual ~IPartitionMessageHandler() = default;
    virtual void handlePartitionMessage(const PartitionMessage& record) = 0;
};

class PartitionMessageQueue {
public:
    PartitionMessageQueue() = default;
    ~PartitionMessageQueue();
    PartitionMessageQueue(const PartitionMessageQueue&) = delete;
    PartitionMessageQueue& operator=(const PartitionMessageQueue&) = delete;

    // The one queue of the process.
    static PartitionMessageQueue& process();

    // Any thread: appends the record and posts its job when the dispatcher exists.
    void queue(int32_t message, INT_PTR value, INT_PTR data, HWND window);
    // Called by the dispatcher's creation once its thread runs: jobs go to `thread` through
    // `execute` from now on, and one job is posted for every record that waits. False, nothing
    // changed, while another dispatcher is attached: the process has one.
    bool attachDispatcher(IExecute* execute, IVMKThread* thread, IPartitionMessageHandler* handler);
    // Whether a dispatcher other than `handler` is attached.
    bool servedByOther(const IPartitionMessageHandler* handler) const;
    // Called by the dispatcher's destruction before its thread stops: records wait again.
    void detachDispatcher();
    // On the dispatcher's thread: takes the oldest record and hands it to the handler; nothing
    // when the queue is empty or no dispatcher is attached.
    void handleOldest();

    size_t pending() const;
    // How often the queue's storage was allocated (it grows by doubling and never shrinks).
    size_t storageAllocations() const;

private:
    struct Target {
        IExecute* execute = nullptr;
        IVMKThread* thread = nullptr;
    };

    void appendLocked(const PartitionMessage& record);
    // Posts a job for each record that has none yet, while the dispatcher is attached.
    void postWaitingJobs();

    mutable MapLock m_lock;                     // guards every member below
    std::vector<PartitionMessage> m_ring;       // circular storage of the queued records
    size_t m_head = 0;                          // index of the oldest record in m_ring
    size_t m_count = 0;                         // records queued
    size_t m_withoutJob = 0;                    // queued records for which no job was posted
    size_t m_allocations = 0;                   // storage allocations so far
    Target m_target;                            // where jobs go; empty without a dispatcher
    IPartitionMessageHandler* m_handler = nullptr; // the dispatcher; not owned
};

// Queues a message on the process's queue (any thread).
void queuePartitionMessage(int32_t message, INT_PTR value, INT_PTR data, HWND window);

} // namespace VMK
