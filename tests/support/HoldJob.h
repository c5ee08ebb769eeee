#pragma once
// A job that holds the thread running it until released, so that what is posted meanwhile queues.
#include "support/WaitUntil.h"

#include <IVMKJob.h>
#include <WorkResult.h>

#include <windows.h>

namespace test {

class HoldJob : public VMK::IVMKJob {
public:
    HoldJob()
        : held_(CreateEventW(nullptr, TRUE, FALSE, nullptr)), released_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
    {
    }
    ~HoldJob() override
    {
        CloseHandle(held_);
        CloseHandle(released_);
    }
    HoldJob(const HoldJob&) = delete;
    HoldJob& operator=(const HoldJob&) = delete;

    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        SetEvent(held_);
        WaitForSingleObject(released_, INFINITE);
        return VMK::WorkResult(VMK::WorkResult::kStatusDone);
    }
    void cancel() override {}
    bool isSame(VMK::IVMKJob*) override { return false; }
    // Waits until a thread runs the job; patient, since a sped-up clock runs on while a loaded
    // host has not yet scheduled that thread: a minute of the host's own time at the least.
    bool waitUntilHeld() { return test::waitForObject(held_, 600000); }
    void release() { SetEvent(released_); }

private:
    HANDLE held_;
    HANDLE released_;
};

} // namespace test
