/*
 * Supplies the window tests' fixture. Recorder logs each message under a lock and lets a
 * test-supplied handler answer it. recordingProcedure is the procedure of the fixture's window
 * class; it finds the Recorder through GWLP_USERDATA, which it stores from the creation parameter
 * at WM_NCCREATE, so every recording window must be created with a Recorder pointer as
 * lpCreateParams. WindowTest registers that class, creates recording windows on the calling
 * thread, makes simulated editor windows in one lazily started process, and pumps the calling
 * thread's queue without blocking. WindowThread runs a window and its message loop on a machine
 * thread until quit posts WM_QUIT.
 */
#include "WindowFixture.h"

namespace test {

// Replaced under the lock because handle may read it on a window's thread while the test thread
// sets it.
void Recorder::setHandler(Handler handler)
{
    std::lock_guard guard(mutex_);
    handler_ = std::move(handler);
}

// Returns a copy taken under the lock, so callers can iterate over it while other threads keep
// appending.
std::vector<Received> Recorder::messages() const
{
    std::lock_guard guard(mutex_);
    return messages_;
}

// Filters one snapshot taken by messages(), so the result keeps arrival order and leaves out
// anything that arrives later.
std::vector<Received> Recorder::messages(UINT message) const
{
    std::vector<Received> matching;
    for (const Received& received : messages()) {
        if (received.message == message)
            matching.push_back(received);
    }
    return matching;
}

// Logs the message and copies the handler while locked, then calls the copy after unlocking. A
// handler that sends messages itself re-enters handle on this thread and would otherwise deadlock
// on the non-recursive mutex. An empty handler yields nullopt, which leads the caller to default
// processing.
std::optional<LRESULT> Recorder::handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    Handler handler;
    {
        std::lock_guard guard(mutex_);
        messages_.push_back(Received{window, message, wParam, lParam, GetCurrentThreadId()});
        handler = handler_;
    }
    return handler ? handler(window, message, wParam, lParam) : std::nullopt;
}

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Storing lpCreateParams at WM_NCCREATE lets this and every later message find the Recorder.
    // Any message before it has no pointer stored and goes straight to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // A window created without a Recorder has null user data and gets default processing only. An
    // answer from the handler replaces DefWindowProcW's result.
    if (auto* recorder = reinterpret_cast<Recorder*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        if (auto answer = recorder->handle(window, message, wParam, lParam))
            return *answer;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

namespace {

// Every recording window is placed at (10, 20) with size 300x200. The Recorder's address is the
// creation parameter, so the Recorder must outlive the window.
HWND createRecordingWindow(Recorder& recorder, DWORD style, HWND parent, const wchar_t* title)
{
    return CreateWindowExW(0, WindowTest::kClass, title, style, 10, 20, 300, 200, parent, nullptr, nullptr, &recorder);
}

} // namespace

// A second registration in the same process fails with ERROR_CLASS_ALREADY_EXISTS, which is
// accepted; any other failure fails the test.
WindowTest::WindowTest(double clockSpeed, std::string description) : MachineTest(clockSpeed, std::move(description))
{
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = recordingProcedure;
    // Sixteen extra bytes give two 8-byte slots, at indexes 0 and 8. An 8-byte read at index 12
    // would end at byte 20, past the 16, which is why WindowDataByIndex expects
    // ERROR_INVALID_INDEX there.
    windowClass.cbWndExtra = 16;
    windowClass.lpszClassName = kClass;
    // Registered once per process (CTest runs each test in a process of its own).
    if (!RegisterClassExW(&windowClass))
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
}

// Starts the editor process on the first call and reuses it afterwards, so all editor windows
// share one process; 0 means none has been started yet.
uint32_t WindowTest::editorProcess()
{
    if (!editor_)
        editor_ = desktop().startProcess(L"C:\\Program Files\\Editor\\editor.exe");
    return editor_;
}

HWND WindowTest::simulatedWindow(DWORD style, sim::Rect rect, uint32_t parent, bool visible)
{
    sim::WindowDescription description;
    description.style = style;
    description.rect = rect;
    description.parent = parent;
    description.visible = visible;
    return simulatedWindow(std::move(description));
}

// Overwrites the description's process and class, so callers cannot choose either one.
HWND WindowTest::simulatedWindow(sim::WindowDescription description)
{
    description.processId = editorProcess();
    description.className = L"EditorFrame";
    return reinterpret_cast<HWND>(uintptr_t{desktop().createWindow(description)});
}

// Failure is recorded with EXPECT_NE rather than ASSERT, so the test carries on with a null
// handle.
HWND WindowTest::createWindow(Recorder& recorder, DWORD style, HWND parent, const wchar_t* title)
{
    HWND window = createRecordingWindow(recorder, style, parent, title);
    EXPECT_NE(window, nullptr);
    return window;
}

// PeekMessageW with PM_REMOVE returns at once on an empty queue, so only what is already waiting
// is handled. Out-of-context WinEvent callbacks for this thread also run during these calls.
void WindowTest::pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

WindowThread::WindowThread(Recorder& recorder, DWORD style)
{
    std::promise<std::pair<HWND, DWORD>> created;
    auto ready = created.get_future();
    // created and recorder are captured by reference. The constructor blocks on ready.get() until
    // the thread has made its window and called set_value, so created is still alive at that call,
    // and window_ and threadId_ are set before the constructor returns.
    thread_ = std::make_unique<MachineThread>([&recorder, style, &created] {
        HWND window = createRecordingWindow(recorder, style, nullptr, L"");
        created.set_value({window, GetCurrentThreadId()});
        MSG message;
        // GetMessageW returns 0 for WM_QUIT and -1 on error, and either one ends the loop.
        while (GetMessageW(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    });
    std::tie(window_, threadId_) = ready.get();
}

WindowThread::~WindowThread()
{
    quit();
}

// After the first call thread_ is null, so calling it again, or the destructor running after an
// explicit quit, does nothing.
void WindowThread::quit()
{
    if (!thread_)
        return;
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.reset();
}

} // namespace test
