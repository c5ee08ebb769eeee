#pragma once
// A job thread's queue of operations, and the two ways every job thread empties it.
#include "WorkOperation.h"

#include <deque>
#include <memory>

namespace VMK {

using OperationQueue = std::deque<std::shared_ptr<WorkOperation>>;

// Takes the front operation, dropping (cancelled) each one that the operation behind it
// replaces; null when the queue is empty. The caller holds the queue's lock.
std::shared_ptr<WorkOperation> takeNextOperation(OperationQueue& queue);
// Cancels every operation (waiters wake) and empties the queue. The caller holds the queue's lock.
void cancelAllOperations(OperationQueue& queue);

} // namespace VMK
