#include "WindowThread.h"

#include <atomic>
#include <exception>
#include <map>

namespace VMK {

namespace {

// What the subclass procedure needs of a window it serves.
struct Binding {
    WNDPROC previous = nullptr;      // the window procedure to hand other messages to
    DWORD threadId = 0;              // the window's thread
    WindowThread* thread = nullptr;  // null once the object is gone
    UINT attachment = 0;             // which attachment of a WindowThread the window serves
};

// Numbers each attachment, so that a detach request reaching the window after a newer
// WindowThread attached to it leaves that one in place.
UINT nextAttachment()
{
    static std::atomic<UINT> last{0};
    UINT attachment = ++last;
    while (attachment == 0)
        attachment = ++last;
    return attachment;
}

// The process-wide map from window to binding.
struct BoundWindows {
    BoundWindows() { InitializeCriticalSection(&lock); }

    CRITICAL_SECTION lock;              // guards bindings; held only to read or change an entry
    std::map<HWND, Binding> bindings;
};

BoundWindows& boundWindows()
{
    static auto* windows = new BoundWindows(); // never destroyed: window procedures may run at exit
    return *windows;
}

bool bindingOf(HWND window, Binding& binding)
{
    BoundWindows& windows = boundWindows();
    EnterCriticalSection(&windows.lock);
    auto found = windows.bindings.find(window);
    const bool exists = found != windows.bindings.end();
    if (exists)
        binding = found->second;
    LeaveCriticalSection(&windows.lock);
    return exists;
}

} // namespace

WindowThread* WindowThread::create(HWND window)
{
    auto* thread = new WindowThread(window);
    thread->start();
    return thread;
}

WindowThread::WindowThread(HWND window) : m_window(window)
{
    InitializeCriticalSection(&m_queueLock);
}

WindowThread::~WindowThread()
{
    stop(0);
    // Messages already posted to the window must no longer reach this object.
    BoundWindows& windows = boundWindows();
    EnterCriticalSection(&windows.lock);
    auto found = windows.bindings.find(m_window);
    if (found != windows.bindings.end() && found->second.thread == this)
        found->second.thread = nullptr;
    LeaveCriticalSection(&windows.lock);

    EnterCriticalSection(&m_queueLock);
    cancelAllOperations(m_queue);
    LeaveCriticalSection(&m_queueLock);
    DeleteCriticalSection(&m_queueLock);
}

WorkResult WindowThread::invoke(Delegate* delegate)
{
    if (isCurrentThread())
        return delegate ? delegate->invoke(nullptr) : WorkResult();
    if (m_threadId.load() == 0)
        throw std::bad_exception();
    std::shared_ptr<WorkOperation> token;
    postPriority(delegate, &token);
    if (!token)
        throw std::bad_exception();
    return token->wait(-1);
}

void WindowThread::post(int mode, Delegate* delegate, std::shared_ptr<WorkOperation>* token)
{
    auto operation = WorkOperation::create(m_sequence.next(), delegate ? *delegate : Delegate(), this, nullptr);
    if (!operation)
        return;
    if (mode != kPostPriorityQueued && isCurrentThread()) {
        operation->execute();
    } else {
        EnterCriticalSection(&m_queueLock);
        m_queue.push_back(operation);
        LeaveCriticalSection(&m_queueLock);
        // A window that is gone never asks for it; the operation waits for this object's end.
        PostMessageW(m_window, kRunJobMessage, 0, 0);
    }
    if (token)
        *token = operation;
}

void WindowThread::postPriority(Delegate* delegate, std::shared_ptr<WorkOperation>* token)
{
    post(kPostPriority, delegate, token);
}

bool WindowThread::isCurrentThread()
{
    const DWORD attachedTo = m_threadId.load();
    return attachedTo != 0 && attachedTo == GetCurrentThreadId();
}

bool WindowThread::start()
{
    if (!IsWindow(m_window))
        return false;
    if (m_threadId.load() != 0)
        return true;
    const DWORD threadId = GetWindowThreadProcessId(m_window, nullptr);
    BoundWindows& windows = boundWindows();
    // Under the lock, so that the first message the new procedure sees already finds its binding.
    EnterCriticalSection(&windows.lock);
    auto previous = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&WindowThread::subclassProc)));
    if (!previous) {
        LeaveCriticalSection(&windows.lock);
        OutputDebugStringW(L"VMK: a window could not be subclassed for its jobs\n");
        return false;
    }
    // A window that another WindowThread already serves keeps the procedure from before both.
    auto existing = windows.bindings.find(m_window);
    if (previous == &WindowThread::subclassProc && existing != windows.bindings.end())
        previous = existing->second.previous;
    const UINT attachment = nextAttachment();
    windows.bindings[m_window] = Binding{previous, threadId, this, attachment};
    m_attachment.store(attachment);
    m_threadId.store(threadId);
    LeaveCriticalSection(&windows.lock);
    return true;
}

void WindowThread::stop(int)
{
    if (m_threadId.exchange(0) != 0 && !PostMessageW(m_window, kDetachMessage, m_attachment.load(), 0))
        OutputDebugStringW(L"VMK: a window could not be asked to detach from its jobs\n");
}

void WindowThread::clearQueues() {}

std::shared_ptr<WorkOperation> WindowThread::dequeue()
{
    EnterCriticalSection(&m_queueLock);
    std::shared_ptr<WorkOperation> taken = takeNextOperation(m_queue);
    LeaveCriticalSection(&m_queueLock);
    return taken;
}

LRESULT CALLBACK WindowThread::subclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Binding binding;
    const bool found = bindingOf(window, binding);
    switch (message) {
    case kRunJobMessage:
        if (found && binding.thread) {
            if (auto operation = binding.thread->dequeue())
                operation->execute();
        }
        return 1;
    case kDetachMessage: {
        // Under the lock that a start takes to attach: a WindowThread that attached since the
        // request was posted keeps the window and its procedure.
        BoundWindows& windows = boundWindows();
        EnterCriticalSection(&windows.lock);
        const auto current = windows.bindings.find(window);
        if (current != windows.bindings.end() && current->second.attachment == static_cast<UINT>(wParam)) {
            SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(current->second.previous));
            windows.bindings.erase(current);
        }
        LeaveCriticalSection(&windows.lock);
        return 1;
    }
    default:
        if (found)
            return CallWindowProcW(binding.previous, window, message, wParam, lParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

} // namespace VMK
