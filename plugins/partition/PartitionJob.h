#pragma once
// A job that calls a function on the thread that runs it, for the partition's own threads.
#include <VMKJobBase.h>

#include <functional>
#include <utility>

namespace VMK {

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

} // namespace VMK
