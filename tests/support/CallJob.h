#pragma once
// A job that runs a function on the thread that runs it (to act on a plug-in's own thread).
#include <IVMKJob.h>
#include <WorkResult.h>

#include <functional>
#include <utility>

namespace test {

class CallJob : public VMK::IVMKJob {
public:
    explicit CallJob(std::function<void()> call) : call_(std::move(call)) {}
    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        call_();
        return VMK::WorkResult(VMK::WorkResult::kStatusDone);
    }
    void cancel() override {}
    bool isSame(VMK::IVMKJob*) override { return false; }

private:
    std::function<void()> call_;
};

} // namespace test
