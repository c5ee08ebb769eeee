#pragma once
// Waits, on a thread of its own, for the jobs behind a list of tokens (which run on the DDC
// thread) and hands each result to a callback, in list order. It must never run on the DDC
// thread itself, which it would block.
#include "DdcJobBase.h"

#include <IVMKJob.h>
#include <WorkOperation.h>

#include <memory>
#include <vector>

namespace VMK {

class DdcSyncWaitJob : public IVMKJob {
public:
    DdcSyncWaitJob(std::vector<std::shared_ptr<WorkOperation>> tokens, DdcJobCallback callback)
        : m_tokens(std::move(tokens)), m_callback(std::move(callback))
    {
    }

    // Status 3 without a value once every token finished.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    bool isSame(IVMKJob*) override { return false; }

private:
    std::vector<std::shared_ptr<WorkOperation>> m_tokens; // waited for in order
    DdcJobCallback m_callback;                            // may be empty; gets sequence 0
};

} // namespace VMK
