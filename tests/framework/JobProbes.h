#pragma once
// Jobs that let a test see what a job thread did: which jobs ran, in which order and on which
// thread, and a gate that keeps a thread busy until the test opens it.
#include "support/WaitUntil.h"

#include <EmptyJob.h>
#include <IVMKThread.h>
#include <VMKJobBase.h>
#include <VMKThread.h>

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// What the probe jobs of one test did, in order.
class JobLog {
public:
    void add(const std::string& entry)
    {
        std::lock_guard guard(mutex_);
        entries_.push_back(entry);
    }
    std::vector<std::string> entries() const
    {
        std::lock_guard guard(mutex_);
        return entries_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> entries_;
};

// Logs its name when it runs and "cancel:" plus its name when its cancel hook runs; remembers
// the thread it ran on.
class NamedJob : public VMK::VMKJobBase {
public:
    NamedJob(int key, std::string name, JobLog& log) : VMKJobBase(key), name_(std::move(name)), log_(log) {}

    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        ranOn = GetCurrentThreadId();
        log_.add(name_);
        return VMK::WorkResult::of<std::string>(name_);
    }
    void cancel() override { log_.add("cancel:" + name_); }

    DWORD ranOn = 0;

private:
    std::string name_;
    JobLog& log_;
};

// Blocks the thread that runs it until open() is called.
class GateJob : public VMK::VMKJobBase {
public:
    explicit GateJob(int key = 0) : VMKJobBase(key), opened_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
                                    entered_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~GateJob() override
    {
        CloseHandle(opened_);
        CloseHandle(entered_);
    }

    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        SetEvent(entered_);
        WaitForSingleObject(opened_, INFINITE);
        return VMK::WorkResult(VMK::WorkResult::kStatusDone);
    }
    // True once the job runs; false when it does not within 10 s of machine time and a few
    // seconds of the host's own time (see test::waitUntil).
    bool waitEntered() { return test::waitForObject(entered_, 10000); }
    void open() { SetEvent(opened_); }

private:
    HANDLE opened_;
    HANDLE entered_;
};

// A job thread that tells when a stop has queued its request to end: the stored handle is gone
// once a stop began, and the tests queue nothing else after that.
class StopWatchedThread : public VMK::VMKThread {
public:
    StopWatchedThread() : stopQueued_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
    ~StopWatchedThread() override { CloseHandle(stopQueued_); }

    bool enqueue(const std::shared_ptr<VMK::WorkOperation>& operation, OperationQueue& queue) override
    {
        const bool accepted = VMK::VMKThread::enqueue(operation, queue);
        if (!m_thread.load())
            SetEvent(stopQueued_);
        return accepted;
    }
    HANDLE stopQueued() const { return stopQueued_; }

private:
    HANDLE stopQueued_;
};

// Posts `job` to `thread` and returns the token (null when nothing was posted).
inline std::shared_ptr<VMK::WorkOperation> post(VMK::IVMKThread& thread, int mode, std::shared_ptr<VMK::IVMKJob> job)
{
    VMK::Delegate delegate(std::move(job));
    std::shared_ptr<VMK::WorkOperation> token;
    thread.post(mode, &delegate, &token);
    return token;
}

// Posts a job from inside a job on the thread and reports what the inner token looked like
// right after the post returned.
class PostFromInside : public VMK::VMKJobBase {
public:
    PostFromInside(VMK::IVMKThread& thread, int mode, JobLog& log) : VMKJobBase(0), thread_(thread), mode_(mode), log_(log) {}

    VMK::WorkResult run(VMK::WorkOperation*) override
    {
        inner = std::make_shared<NamedJob>(0, "inner", log_);
        token = post(thread_, mode_, inner);
        stateAfterPost = token ? token->getState() : 0;
        log_.add("outer-end");
        // The inner job cannot finish while this one occupies the thread: the wait comes back at once.
        waited = token ? token->wait(-1) : VMK::WorkResult();
        return VMK::WorkResult(VMK::WorkResult::kStatusDone);
    }

    std::shared_ptr<NamedJob> inner;
    std::shared_ptr<VMK::WorkOperation> token;
    int stateAfterPost = 0;
    VMK::WorkResult waited;

private:
    VMK::IVMKThread& thread_;
    int mode_;
    JobLog& log_;
};

} // namespace test
