#pragma once
// A test's side thread, started by the platform rather than as a bare host thread. The platform
// counts it, and the thread that starts it, from its creation on: stepped machine time cannot
// jump to another thread's time-out before this one has run its first step, as it can past a
// host thread, which counts only from its first call of the machine.
#include "WaitUntil.h"

#include <windows.h>

#include <functional>
#include <utility>

namespace test {

class MachineThread {
public:
    explicit MachineThread(std::function<void()> body)
        : body_(std::move(body)), handle_(CreateThread(nullptr, 0, &MachineThread::run, this, 0, nullptr))
    {
    }
    ~MachineThread()
    {
        // The body still uses this object: a thread that outlived join()'s patience is waited for.
        if (handle_ != nullptr && !join())
            WaitForSingleObject(handle_, INFINITE);
    }
    MachineThread(const MachineThread&) = delete;
    MachineThread& operator=(const MachineThread&) = delete;

    bool started() const noexcept { return handle_ != nullptr; }
    HANDLE handle() const noexcept { return handle_; }

    // Waits in the machine for the body's end, so that stepped time may move on meanwhile; false
    // only for a thread that has not ended after a minute of host time.
    bool join()
    {
        if (handle_ == nullptr)
            return true;
        if (!waitForObject(handle_, 0))
            return false;
        CloseHandle(handle_);
        handle_ = nullptr;
        return true;
    }

private:
    static DWORD WINAPI run(LPVOID self)
    {
        static_cast<MachineThread*>(self)->body_();
        return 0;
    }

    std::function<void()> body_;
    HANDLE handle_;
};

} // namespace test
