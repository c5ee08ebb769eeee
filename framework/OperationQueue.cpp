#include "OperationQueue.h"

namespace VMK {

std::shared_ptr<WorkOperation> takeNextOperation(OperationQueue& queue)
{
    if (queue.empty())
        return nullptr;
    std::shared_ptr<WorkOperation> taken = queue.front();
    queue.pop_front();
    while (!queue.empty() && taken->isSameJob(queue.front())) {
        taken->cancel();
        taken = queue.front();
        queue.pop_front();
    }
    return taken;
}

void cancelAllOperations(OperationQueue& queue)
{
    for (const auto& operation : queue)
        operation->cancel();
    queue.clear();
}

} // namespace VMK
