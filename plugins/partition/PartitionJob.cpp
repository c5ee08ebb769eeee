/*
 * Wraps a function in a job and posts it at post priority to the partition's window thread,
 * optionally waiting on the returned token.
 */
#include "PartitionJob.h"

#include "IDesktopPartition.h"

#include <IVMKThread.h>
#include <WorkOperation.h>

#include <memory>

namespace VMK {

bool callOnWindowThread(IDesktopPartition* partition, std::function<void()> call, int waitMs)
{
    if (partition == nullptr)
        return false;
    std::shared_ptr<IVMKJob> job = std::make_shared<CallJob>(std::move(call));
    if (waitMs == kNoWait)
        return partition->postJob2(&job, nullptr, IVMKThread::kPostPriority);
    std::shared_ptr<WorkOperation> token;
    if (!partition->postJob2(&job, &token, IVMKThread::kPostPriority) || !token)
        return false;
    // A wait that ends unfinished still returns true.
    token->wait(waitMs);
    return true;
}

} // namespace VMK
