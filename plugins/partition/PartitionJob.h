#pragma once
// A job that calls a function on the thread that runs it, for the partition's own threads, and
// the way the dispatcher's side hands work to the plug-in's window thread.
#include <VMKJobBase.h>

#include <functional>
#include <utility>

namespace VMK {

class IDesktopPartition;

class CallJob : public VMKJobBase {
public:
    explicit CallJob(std::function<void()> call) : VMKJobBase(0), m_call(std::move(call)) {}
    WorkResult run(WorkOperation*) override
    {
        m_call();
        return WorkResult::of<bool>(true);
    }

private:
    std::function<void()> m_call;
};

// Runs the call on the partition's window thread, ahead of its other jobs; false when there is
// no partition or its thread does not take the job. With a wait, returns once the call has run
// or the wait is over.
constexpr int kNoWait = 0;
bool callOnWindowThread(IDesktopPartition* partition, std::function<void()> call, int waitMs = kNoWait);

} // namespace VMK
