#include "UpdateRegions.h"
#include "WindowManager.h"

#include "Focus.h"
#include "SessionPeers.h"

#include <sim/Services.h>

#include <atomic>
#include <mutex>

namespace win32::window {
namespace {

constexpr DWORD kStateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE;

class DesktopBridge : public sim::DesktopListener {
public:
    void winEvent(const sim::WinEventRecord& record) override
    {
        deliverWinEvent(record);
        if (record.event == sim::WinEvent::SystemForeground)
            focusFollowsActivation(toHwnd(record.window));
        deliverMoveSize(record);
        if (record.processId == GetCurrentProcessId() && record.event != sim::WinEvent::SystemMoveSizeStart &&
            record.event != sim::WinEvent::SystemMoveSizeEnd)
            publishTopLevelWindows();
    }
    bool broadcast(const sim::SystemBroadcast& broadcast) override { return deliverBroadcast(broadcast); }
    void hotkeyPressed(uint64_t token) override { deliverHotkey(token); }
    bool pointerInput(const sim::PointerInput& input) override { return deliverPointerInput(input); }
    void keyInput(const sim::KeyInput& input) override { deliverKeyInput(input); }
};

// With the lock held: drops this process's record of the windows and everything that refers
// to them. Returns the hotkey tokens to release.
std::vector<uint64_t> forgetRecordsLocked(const std::vector<HWND>& windows)
{
    State& s = state();
    std::vector<uint64_t> tokens;
    for (HWND window : windows) {
        const auto found = s.windows.find(reinterpret_cast<uintptr_t>(window));
        if (found == s.windows.end())
            continue;
        if (found->second->windowClass)
            --found->second->windowClass->windows;
        s.windows.erase(found);
        for (auto& [threadId, queue] : s.queues) {
            std::erase_if(queue->posted, [&](const MSG& m) { return m.hwnd == window; });
            std::erase_if(queue->timers, [&](const Timer& t) { return t.window == window; });
            for (auto& sent : queue->sent) {
                if (sent->window == window)
                    sent->done = true;
            }
            std::erase_if(queue->sent, [&](const auto& sent) { return sent->window == window; });
        }
        for (const auto& [token, hotkey] : s.hotkeys) {
            if (hotkey.window == window)
                tokens.push_back(token);
        }
    }
    for (uint64_t token : tokens)
        s.hotkeys.erase(token);
    kernel::notifyAll();
    return tokens;
}

void threadExited(DWORD threadId)
{
    std::vector<HWND> windows;
    std::vector<uint64_t> threadHotkeys;
    {
        std::lock_guard guard(kernel::lock());
        State& s = state();
        for (const auto& [value, window] : s.windows) {
            if (window->threadId == threadId)
                windows.push_back(window->handle);
        }
        if (auto found = s.queues.find(threadId); found != s.queues.end()) {
            // Senders waiting on this thread get 0, as from a thread that died.
            for (auto& sent : found->second->sent)
                sent->done = true;
            s.queues.erase(found);
        }
        std::erase_if(s.hooks, [&](const WinEventHook& hook) { return hook.ownerThread == threadId; });
        for (const auto& [token, hotkey] : s.hotkeys) {
            if (!hotkey.window && hotkey.threadId == threadId)
                threadHotkeys.push_back(token);
        }
        for (uint64_t token : threadHotkeys)
            s.hotkeys.erase(token);
        kernel::notifyAll();
    }
    for (uint64_t token : threadHotkeys)
        desktop().releaseHotkey(token);
    if (!windows.empty())
        forgetWindows(windows);
}

} // namespace

State& state()
{
    // One record per machine: a process that starts on a new machine (a test's) finds no
    // windows, queues, hooks or registrations of the last one, and keeps only its window
    // classes, which are its own. Records are never destroyed: threads of a replaced machine,
    // or of a process that exits, may still use theirs.
    static auto* records = [] {
        kernel::onThreadExit(threadExited);
        return new std::vector<std::unique_ptr<State>>;
    }();
    static const sim::Machine* served = nullptr;
    // Two threads may be the first to ask after the machine changed: one record is made.
    static std::mutex switching;
    const sim::Machine& machine = sim::Machine::current();
    std::lock_guard lock(switching);
    if (served != &machine) {
        auto fresh = std::make_unique<State>();
        if (!records->empty()) {
            for (const auto& registered : records->back()->classes) {
                auto kept = std::make_shared<WindowClass>(*registered);
                kept->windows = 0;
                fresh->classes.push_back(std::move(kept));
            }
        }
        records->push_back(std::move(fresh));
        served = &machine;
    }
    return *records->back();
}

uint64_t nowUs()
{
    return sim::Machine::current().clock().nowUs();
}

sim::Desktop& desktop()
{
    static DesktopBridge bridge;
    static std::atomic<sim::Desktop*> listened{nullptr};
    sim::Desktop& current = sim::Machine::current().component<sim::Desktop>();
    if (listened.load() != &current) {
        state(); // thread-exit handling is in place before the first window exists
        current.setListener(&bridge);
        listened = &current;
        // The services that run have their windows from the machine's start.
        sim::Machine::current().component<sim::Services>();
    }
    return current;
}

std::shared_ptr<LocalWindow> localLocked(HWND window)
{
    State& s = state();
    const auto found = s.windows.find(reinterpret_cast<uintptr_t>(window));
    return found == s.windows.end() ? nullptr : found->second;
}

std::shared_ptr<LocalWindow> local(HWND window)
{
    std::lock_guard guard(kernel::lock());
    return localLocked(window);
}

std::shared_ptr<ThreadQueue> queueLocked(DWORD threadId, bool create)
{
    State& s = state();
    const auto found = s.queues.find(threadId);
    if (found != s.queues.end())
        return found->second;
    if (!create)
        return nullptr;
    auto queue = std::make_shared<ThreadQueue>();
    queue->threadId = threadId;
    queue->lastLookUs = nowUs();
    s.queues.emplace(threadId, queue);
    return queue;
}

bool isHungLocked(const ThreadQueue& queue)
{
    return !queue.waiting && sim::Machine::current().clock().nowUs() - queue.lastLookUs > kHungAfterUs;
}

bool postLocked(ThreadQueue& queue, const MSG& message, UINT arrivalBits)
{
    // Windows' limit on posted messages per queue keeps a runaway poster from eating memory.
    constexpr size_t kMaxPosted = 10000;
    if (queue.posted.size() >= kMaxPosted) {
        SetLastError(ERROR_NOT_ENOUGH_QUOTA);
        return false;
    }
    queue.posted.push_back(message);
    queue.newBits |= arrivalBits;
    kernel::notifyAll();
    return true;
}

std::optional<sim::DesktopWindow> describe(HWND window)
{
    if (!window)
        return std::nullopt;
    if (auto found = desktop().window(handleValue(window)))
        return found;
    return SessionPeers::instance().find(handleValue(window));
}

DWORD composedStyle(const sim::DesktopWindow& window)
{
    DWORD style = window.style & ~kStateBits;
    if (window.visible)
        style |= WS_VISIBLE;
    if (window.showState == sim::ShowState::Minimized)
        style |= WS_MINIMIZE;
    if (window.showState == sim::ShowState::Maximized)
        style |= WS_MAXIMIZE;
    return style;
}

DWORD composedExStyle(const sim::DesktopWindow& window)
{
    return (window.exStyle & ~DWORD{WS_EX_TOPMOST}) | (window.topmost ? WS_EX_TOPMOST : 0);
}

LRESULT callWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure;
    {
        std::lock_guard guard(kernel::lock());
        auto found = localLocked(window);
        if (!found)
            return 0;
        procedure = found->procedure;
    }
    return procedure ? procedure(window, message, wParam, lParam) : DefWindowProcW(window, message, wParam, lParam);
}

std::vector<HWND> ownTopLevelWindows()
{
    std::vector<HWND> own;
    for (uint32_t handle : desktop().topLevelWindows()) {
        if (local(toHwnd(handle)))
            own.push_back(toHwnd(handle));
    }
    return own;
}

void forgetWindows(const std::vector<HWND>& windows)
{
    std::vector<uint64_t> tokens;
    {
        std::lock_guard guard(kernel::lock());
        tokens = forgetRecordsLocked(windows);
    }
    for (uint64_t token : tokens)
        desktop().releaseHotkey(token);
    for (HWND window : windows)
        desktop().destroyWindow(handleValue(window));
    forgetPainting(windows);
    // Destroying a window on the desktop also took its children and owned windows, which may
    // belong to other threads of this process.
    std::vector<HWND> remaining;
    {
        std::lock_guard guard(kernel::lock());
        for (const auto& [value, window] : state().windows) {
            if (window->onScreen)
                remaining.push_back(window->handle);
        }
    }
    std::vector<HWND> vanished;
    for (HWND window : remaining) {
        if (!desktop().window(handleValue(window)))
            vanished.push_back(window);
    }
    if (!vanished.empty())
        forgetWindows(vanished);
}

} // namespace win32::window
