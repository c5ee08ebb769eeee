#include "VmkUiThread.h"

#include "ComApartment.h"

#include <map>

namespace VMK {

namespace {

// The process-wide map from window to thread object, by which the window procedure finds its
// thread, and the window class registration that goes with it.
struct UiWindows {
    UiWindows() { InitializeCriticalSection(&lock); }

    CRITICAL_SECTION lock;                 // guards threads and classRegistered
    std::map<HWND, VmkUiThread*> threads;  // window -> the thread object that owns it
    bool classRegistered = false;
};

UiWindows& uiWindows()
{
    static auto* windows = new UiWindows(); // never destroyed: window procedures may run at exit
    return *windows;
}

VmkUiThread* threadOf(HWND window)
{
    UiWindows& windows = uiWindows();
    EnterCriticalSection(&windows.lock);
    auto found = windows.threads.find(window);
    VmkUiThread* thread = found == windows.threads.end() ? nullptr : found->second;
    LeaveCriticalSection(&windows.lock);
    return thread;
}

void forget(HWND window, const VmkUiThread* thread)
{
    UiWindows& windows = uiWindows();
    EnterCriticalSection(&windows.lock);
    auto found = windows.threads.find(window);
    if (found != windows.threads.end() && found->second == thread)
        windows.threads.erase(found);
    LeaveCriticalSection(&windows.lock);
}

} // namespace

VmkUiThread* VmkUiThread::create()
{
    auto* thread = new VmkUiThread();
    if (!thread->start()) {
        delete thread;
        return nullptr;
    }
    return thread;
}

VmkUiThread::VmkUiThread() : m_windowSettled(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    if (!m_windowSettled)
        OutputDebugStringW(L"VMK: a UI job thread could not create its start-up event\n");
}

VmkUiThread::~VmkUiThread()
{
    if (HWND window = m_window.load())
        forget(window, this);
    if (m_windowSettled)
        CloseHandle(m_windowSettled);
}

void VmkUiThread::run()
{
    ComApartment apartment;
    UiWindows& windows = uiWindows();
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    EnterCriticalSection(&windows.lock);
    if (!windows.classRegistered) {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = windowProc;
        windowClass.hInstance = instance;
        windowClass.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1));
        windowClass.lpszClassName = kWindowClass;
        windows.classRegistered = RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }
    const bool registered = windows.classRegistered;
    LeaveCriticalSection(&windows.lock);

    HWND window = registered ? CreateWindowExW(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance,
                                               nullptr)
                             : nullptr;
    if (!window) {
        OutputDebugStringW(L"VMK: the window of a UI job thread could not be created\n");
        // Nothing would ever run what is posted: refuse it from now on.
        EnterCriticalSection(&m_queueLock);
        m_closed = true;
        LeaveCriticalSection(&m_queueLock);
        clearQueues();
        if (m_windowSettled)
            SetEvent(m_windowSettled);
        return;
    }
    EnterCriticalSection(&windows.lock);
    windows.threads[window] = this;
    LeaveCriticalSection(&windows.lock);
    m_window.store(window);
    if (m_windowSettled)
        SetEvent(m_windowSettled);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    forget(window, this);
    // The window goes with the loop, so that a stopped thread leaves no window behind.
    DestroyWindow(window);
}

void VmkUiThread::wakeUp()
{
    // Before the window exists, the run it asks for when it is created takes these jobs too.
    HWND window = m_window.load();
    if (window && !PostMessageW(window, kRunJobsMessage, 0, 0))
        OutputDebugStringW(L"VMK: a UI job thread could not be woken\n");
}

void VmkUiThread::runQueues()
{
    for (;;) {
        if (auto operation = dequeue(m_priority))
            operation->execute();
        else if (auto normal = dequeue(m_normal))
            normal->execute();
        else
            return;
    }
}

LRESULT CALLBACK VmkUiThread::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // Jobs queued before the window existed run as soon as the loop starts.
        PostMessageW(window, kRunJobsMessage, 0, 0);
        return 0;
    case kRunJobsMessage:
        if (VmkUiThread* thread = threadOf(window))
            thread->runQueues();
        return 0;
    case WM_TIMER:
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

void VmkUiThread::stop(int milliseconds)
{
    HANDLE thread = beginStop();
    if (!thread)
        return;
    bool ended = false;
    if (milliseconds != 0) {
        // 100 ms and then nine more checks 200 ms apart, returning as soon as the thread ended.
        constexpr DWORD kPatienceMs = 100 + 9 * 200;
        const DWORD stopStart = GetTickCount();
        // A thread stopped right after it started may not have its window yet; its loop is
        // about to begin, so the request to end it waits for the window (or for the thread's end).
        if (m_windowSettled) {
            const HANDLE settledOrEnded[] = {m_windowSettled, thread};
            WaitForMultipleObjects(2, settledOrEnded, FALSE, kPatienceMs);
        }
        HWND window = m_window.load();
        if (window && !PostMessageW(window, WM_QUIT, 0, 0))
            OutputDebugStringW(L"VMK: a UI job thread could not be asked to quit\n");
        const DWORD waited = GetTickCount() - stopStart;
        ended = WaitForSingleObject(thread, waited >= kPatienceMs ? 0 : kPatienceMs - waited) == WAIT_OBJECT_0;
    }
    HWND window = m_window.load();
    finishStop(thread, ended);
    if (!ended && window)
        forget(window, this);
}

} // namespace VMK
