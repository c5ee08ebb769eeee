#include "Kernel.h"

#include "Mutex.h"
#include "Threads.h"

#include <sim/Machine.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <unordered_map>
#include <vector>

namespace win32::kernel {
namespace {

constexpr std::chrono::milliseconds kSessionPollInterval{2};

struct State {
    std::mutex mutex;
    std::condition_variable changed;
    std::unordered_map<uintptr_t, std::shared_ptr<Object>> handles;
    uintptr_t nextHandle = 0x100;
    std::unordered_map<std::wstring, std::weak_ptr<Object>> names;
    sim::Machine* watchedMachine = nullptr;
};

State& state()
{
    static State* instance = new State; // never destroyed: detached threads may still wait at exit
    return *instance;
}

// Waits measure machine time; when a test changes the clock's speed, waiters must re-measure.
sim::Clock& watchedClock()
{
    sim::Machine& machine = sim::Machine::current();
    State& s = state();
    std::lock_guard guard(s.mutex);
    if (s.watchedMachine != &machine) {
        s.watchedMachine = &machine;
        machine.clock().onSpeedChange([] { notifyAll(); });
    }
    return machine.clock();
}

} // namespace

std::wstring sessionName(const std::wstring& name)
{
    static const std::wstring kLocal = L"Local\\";
    return name.compare(0, kLocal.size(), kLocal) == 0 ? name.substr(kLocal.size()) : name;
}

std::mutex& lock()
{
    return state().mutex;
}

void notifyAll()
{
    state().changed.notify_all();
}

HANDLE addHandle(std::shared_ptr<Object> object)
{
    State& s = state();
    std::lock_guard guard(s.mutex);
    const uintptr_t value = s.nextHandle;
    s.nextHandle += 4;
    s.handles.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<Object> objectFor(HANDLE handle)
{
    if (handle == GetCurrentThread())
        return currentThreadObject();
    State& s = state();
    std::lock_guard guard(s.mutex);
    const auto found = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    return found == s.handles.end() ? nullptr : found->second;
}

bool closeHandle(HANDLE handle)
{
    std::shared_ptr<Object> released;
    State& s = state();
    std::lock_guard guard(s.mutex);
    const auto found = s.handles.find(reinterpret_cast<uintptr_t>(handle));
    if (found == s.handles.end())
        return false;
    released = std::move(found->second); // destroyed after the lock is released
    s.handles.erase(found);
    return true;
}

std::shared_ptr<Object> findNamed(const std::wstring& name)
{
    State& s = state();
    std::lock_guard guard(s.mutex);
    const auto found = s.names.find(sessionName(name));
    return found == s.names.end() ? nullptr : found->second.lock();
}

std::shared_ptr<Object> findOrAddNamed(const std::wstring& name, const std::shared_ptr<Object>& candidate)
{
    State& s = state();
    std::lock_guard guard(s.mutex);
    auto& entry = s.names[sessionName(name)];
    if (auto existing = entry.lock())
        return existing;
    entry = candidate;
    return candidate;
}

uint64_t deadlineAfter(DWORD milliseconds)
{
    if (milliseconds == INFINITE)
        return kNever;
    return watchedClock().nowUs() + uint64_t{milliseconds} * 1000;
}

bool waitUntil(std::unique_lock<std::mutex>& held, uint64_t deadlineUs, const std::function<bool()>& ready)
{
    sim::Clock& clock = sim::Machine::current().clock();
    for (;;) {
        if (currentThreadIsTerminated())
            parkTerminatedThread(held);
        takeBlockedBySession();
        if (ready())
            return true;
        // Another process releasing a mutex of the session wakes nobody here: look again soon.
        const bool poll = takeBlockedBySession();
        if (deadlineUs == kNever) {
            if (poll)
                state().changed.wait_for(held, kSessionPollInterval);
            else
                state().changed.wait(held);
            continue;
        }
        const uint64_t now = clock.nowUs();
        if (now >= deadlineUs)
            return false;
        const auto remaining = clock.toWall(deadlineUs - now);
        state().changed.wait_for(held, poll ? std::min<decltype(remaining)>(remaining, kSessionPollInterval) : remaining);
    }
}

} // namespace win32::kernel
