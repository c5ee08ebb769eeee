#pragma once
// The DDC/CI plug-in's enumeration on its DDC thread, after a delay in which the displays
// settle. While it waits it stands for every later request: it will read the newest state.
#include <IVMKJob.h>

#include <atomic>

namespace VMK {

class IDdcEnum;

class DdcEnumerateJob : public IVMKJob {
public:
    DdcEnumerateJob(IDdcEnum* enumeration, int delayMs) : m_enumeration(enumeration), m_delayMs(delayMs) {}

    // Sleeps for the delay, then enumerates; an int result with the enumeration's answer.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    // A later enumeration queued right behind replaces this one.
    bool isSame(IVMKJob* next) override;

    // Whether the enumeration itself has begun (the delay is over).
    bool hasBegun() const noexcept { return m_begun.load(); }

private:
    IDdcEnum* m_enumeration;         // the plug-in; not owned
    int m_delayMs;                   // the settling time before the enumeration
    std::atomic<bool> m_begun{false}; // set when the delay is over
};

} // namespace VMK
