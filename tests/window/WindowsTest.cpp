// Windows: classes, creation and destruction, subclassing and window data, relations,
// finding and enumerating (the program's own windows and simulated programs' alike), and what
// happens to a thread's windows when the thread ends.
#include "WindowFixture.h"

#include <algorithm>
#include <atomic>

namespace {

using test::Received;
using test::Recorder;

class WindowsTest : public test::WindowTest {};

// Returns the message kinds alone, in arrival order.
std::vector<UINT> kinds(const std::vector<Received>& messages)
{
    std::vector<UINT> result;
    for (const Received& m : messages)
        result.push_back(m.message);
    return result;
}

// Procedure of the "Seven" class: it answers WM_USER with 7 and leaves every other message to
// DefWindowProcW.
LRESULT CALLBACK answerSeven(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return 7;
    return DefWindowProcW(window, message, wParam, lParam);
}

// Holds the procedure that subclassing replaced, which addOneSubclass forwards to. The test sets
// it from SetWindowLongPtrW's return value.
WNDPROC g_previous = nullptr;
int g_subclassCalls = 0;

// Counts every call and adds one to the previous procedure's WM_USER answer, so a subclassed
// window answers 8.
LRESULT CALLBACK addOneSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ++g_subclassCalls;
    const LRESULT original = CallWindowProcW(g_previous, window, message, wParam, lParam);
    return message == WM_USER ? original + 1 : original;
}

TEST_F(WindowsTest, SubclassRoundTrip)
{
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = answerSeven;
    windowClass.lpszClassName = L"Seven";
    ASSERT_NE(RegisterClassExW(&windowClass), 0);
    // Class lookup ignores case: "seven" finds the class registered as "Seven".
    HWND window = CreateWindowExW(0, L"seven", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 7);

    // SetWindowLongPtrW returns the procedure it replaced, which must be answerSeven.
    g_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(addOneSubclass)));
    EXPECT_EQ(g_previous, answerSeven);
    EXPECT_EQ(GetWindowLongPtrW(window, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(addOneSubclass));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 8);
    // Posted messages reach the subclass too.
    ASSERT_TRUE(PostMessageW(window, WM_USER, 0, 0));
    // Counted from here so that the sent WM_USER above does not count; the pump must add exactly
    // one call, for the posted message.
    const int callsBefore = g_subclassCalls;
    pump();
    EXPECT_EQ(g_subclassCalls, callsBefore + 1);

    // Restoring the old procedure returns the subclass as the one replaced. Afterwards WM_USER
    // answers 7 again and the counter does not move, which shows the subclass has left the chain.
    EXPECT_EQ(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous)),
              reinterpret_cast<LONG_PTR>(addOneSubclass));
    EXPECT_EQ(SendMessageW(window, WM_USER, 0, 0), 7);
    EXPECT_EQ(g_subclassCalls, callsBefore + 1);
    EXPECT_TRUE(DestroyWindow(window));
}

TEST_F(WindowsTest, ClassRegistrationRules)
{
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = answerSeven;
    // This name differs from kClass only in case, and class names ignore case, so it clashes with
    // the fixture's class.
    windowClass.lpszClassName = L"MONOVUETESTWINDOW"; // registered by the fixture in other case
    EXPECT_EQ(RegisterClassExW(&windowClass), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));

    EXPECT_EQ(CreateWindowExW(0, L"NoSuchClass", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
    // A WS_CHILD window with no parent is refused.
    EXPECT_EQ(CreateWindowExW(0, kClass, L"", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));

    Recorder recorder;
    HWND window = createWindow(recorder);
    // A class that still has a live window cannot be unregistered. Once that window is destroyed
    // it can be, but only once; a second attempt reports that the class no longer exists.
    EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(window);
    EXPECT_TRUE(UnregisterClassW(kClass, nullptr));
    EXPECT_FALSE(UnregisterClassW(kClass, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
}

TEST_F(WindowsTest, CreationAndDestructionMessagesInOrder)
{
    Recorder parentRecorder;
    Recorder childRecorder;
    HWND parent = createWindow(parentRecorder, WS_OVERLAPPEDWINDOW, nullptr, L"Parent title");
    HWND child = createWindow(childRecorder, WS_CHILD | WS_VISIBLE, parent);
    // The list ends at WM_MOVE because the parent is not visible and the child's creation adds
    // nothing to the parent's log.
    EXPECT_EQ(kinds(parentRecorder.messages()), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));
    wchar_t title[64];
    // The returned length leaves out the terminator: "Parent title" has 12 characters.
    EXPECT_EQ(GetWindowTextW(parent, title, 64), 12);
    EXPECT_STREQ(title, L"Parent title");
    EXPECT_EQ(GetParent(child), parent);
    EXPECT_EQ(GetAncestor(child, GA_ROOT), parent);
    EXPECT_TRUE(IsChild(parent, child));
    // A child's rectangle is placed in its parent's client area.
    RECT rect;
    ASSERT_TRUE(GetWindowRect(child, &rect));
    // Both windows are made at (10, 20). The child's screen position is its (10, 20) offset added
    // to the parent's client origin at (10, 20): 10 + 10 = 20 and 20 + 20 = 40.
    EXPECT_EQ(rect.left, 20);
    EXPECT_EQ(rect.top, 40);

    std::vector<std::pair<HWND, UINT>> order;
    // The handlers note only the destruction messages and return nullopt, so every message still
    // reaches DefWindowProcW.
    parentRecorder.setHandler([&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY) {
            order.emplace_back(w, m);
            EXPECT_TRUE(IsWindow(w)); // still a window while it hears of its end
        }
        return std::nullopt;
    });
    childRecorder.setHandler([&](HWND w, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_DESTROY || m == WM_NCDESTROY)
            order.emplace_back(w, m);
        return std::nullopt;
    });
    EXPECT_TRUE(DestroyWindow(parent));
    // The parent hears WM_DESTROY before its child, and WM_NCDESTROY after the child has heard
    // both of its messages.
    const std::vector<std::pair<HWND, UINT>> expected{
        {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(IsWindow(parent));
    EXPECT_FALSE(IsWindow(child));
    // Destroying the window a second time fails with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(DestroyWindow(parent));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowsTest, FailedCreationLeavesNoWindow)
{
    Recorder recorder;
    // Returning -1 from WM_CREATE makes CreateWindowExW fail. The window still receives WM_DESTROY
    // and WM_NCDESTROY, and the desktop is left with no window.
    recorder.setHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CREATE)
            return -1;
        return std::nullopt;
    });
    EXPECT_EQ(CreateWindowExW(0, kClass, L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, &recorder), nullptr);
    EXPECT_EQ(kinds(recorder.messages()), (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_TRUE(desktop().topLevelWindows().empty());
}

TEST_F(WindowsTest, WindowDataByIndex)
{
    Recorder recorder;
    HWND window = createWindow(recorder, WS_POPUP);
    // Index 8 is the second 8-byte slot of the class's 16 extra bytes. It starts at 0, so the
    // previous value returned is 0.
    EXPECT_EQ(SetWindowLongPtrW(window, 8, 0x1234567890LL), 0);
    EXPECT_EQ(GetWindowLongPtrW(window, 8), 0x1234567890LL);
    // The error is cleared first because 0 could also be a stored value, so only GetLastError
    // tells a failure apart.
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrW(window, 12), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));

    // Style changes are announced before and after, and visibility follows WS_VISIBLE.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));
    // Setting WS_VISIBLE through the style shows the window and sends exactly one WM_STYLECHANGING
    // and one WM_STYLECHANGED.
    SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(WS_POPUP | WS_VISIBLE));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(recorder.messages(WM_STYLECHANGING).size(), 1u);
    EXPECT_EQ(recorder.messages(WM_STYLECHANGED).size(), 1u);
    // ShowWindow returns true because the window was visible before the call, and hiding it clears
    // WS_VISIBLE from the style.
    EXPECT_TRUE(ShowWindow(window, SW_HIDE));
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)) & WS_VISIBLE, 0u);

    // Moving sends the position messages and lands on the desktop.
    ASSERT_TRUE(SetWindowPos(window, nullptr, 100, 50, 640, 480, SWP_NOZORDER));
    ASSERT_FALSE(recorder.messages(WM_MOVE).empty());
    // WM_MOVE carries the new position and WM_SIZE the new size. The desktop stores right and
    // bottom edges instead: 100 + 640 = 740 and 50 + 480 = 530.
    EXPECT_EQ(recorder.messages(WM_MOVE).back().lParam, MAKELPARAM(100, 50));
    EXPECT_EQ(recorder.messages(WM_SIZE).back().lParam, MAKELPARAM(640, 480));
    EXPECT_EQ(desktop().window(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)))->rect,
              (sim::Rect{100, 50, 740, 530}));
}

TEST_F(WindowsTest, FindWindowSkipsMessageOnlyWindows)
{
    Recorder recorder;
    // HWND_MESSAGE as the parent makes the window message-only. FindWindowW misses it by class and
    // by title, while FindWindowExW under HWND_MESSAGE finds it.
    HWND messageOnly = createWindow(recorder, 0, HWND_MESSAGE, L"Hidden");
    EXPECT_EQ(FindWindowW(kClass, nullptr), nullptr);
    EXPECT_EQ(FindWindowW(nullptr, L"Hidden"), nullptr);
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, kClass, nullptr), messageOnly);

    HWND topLevel = createWindow(recorder, WS_POPUP, nullptr, L"Shown");
    // Class and title matching both ignore case.
    EXPECT_EQ(FindWindowW(L"monovuetestwindow", nullptr), topLevel);
    EXPECT_EQ(FindWindowW(nullptr, L"SHOWN"), topLevel);
    // The message number registered under the class name is expected to serve as the class's atom,
    // so searching by that atom finds the window.
    EXPECT_EQ(FindWindowW(MAKEINTATOM(RegisterWindowMessageW(kClass)), nullptr), topLevel);

    std::vector<HWND> enumerated;
    // A capture-less lambda converts to the callback type, and the vector travels in lParam. Only
    // the top-level window is expected; the message-only window is left out.
    EnumWindows([](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&enumerated));
    EXPECT_EQ(enumerated, std::vector<HWND>{topLevel});
}

TEST_F(WindowsTest, SimulatedProgramsWindowsAreSeen)
{
    const uint32_t notepad = desktop().startProcess(L"C:\\Windows\\notepad.exe");
    sim::WindowDescription description;
    description.processId = notepad;
    description.className = L"Notepad";
    description.title = L"notes.txt - Notepad";
    description.style = WS_OVERLAPPEDWINDOW;
    description.rect = sim::Rect{50, 60, 850, 660};
    description.visible = true;
    const HWND editor = reinterpret_cast<HWND>(uintptr_t{desktop().createWindow(description)});

    EXPECT_EQ(FindWindowW(L"Notepad", nullptr), editor);
    DWORD processId = 0;
    // The function returns the simulated process's main thread and writes the process id, which
    // equals the id startProcess returned.
    EXPECT_EQ(GetWindowThreadProcessId(editor, &processId), desktop().process(notepad)->mainThreadId);
    EXPECT_EQ(processId, notepad);
    RECT rect;
    ASSERT_TRUE(GetWindowRect(editor, &rect));
    EXPECT_EQ(rect.right, 850);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongW(editor, GWL_STYLE)), static_cast<DWORD>(WS_OVERLAPPEDWINDOW | WS_VISIBLE));
    wchar_t text[8];
    // A buffer of 8 holds 7 characters plus the terminator, while WM_GETTEXTLENGTH reports the
    // full 19.
    EXPECT_EQ(GetWindowTextW(editor, text, 8), 7); // truncated to the buffer
    EXPECT_STREQ(text, L"notes.t");
    EXPECT_EQ(SendMessageW(editor, WM_GETTEXTLENGTH, 0, 0), 19);
    EXPECT_TRUE(PostMessageW(editor, WM_CLOSE, 0, 0));
    ASSERT_EQ(desktop().received(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(editor))).size(), 2u);

    // A simulated program's window can be made foreground. Ending its process then removes the
    // window and leaves no foreground window.
    EXPECT_TRUE(SetForegroundWindow(editor));
    EXPECT_EQ(GetForegroundWindow(), editor);
    // Destroying the program's window leaves nothing behind.
    desktop().endProcess(notepad);
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(GetForegroundWindow(), nullptr);
    RECT screen;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
    // The desktop window spans the primary monitor, which is 3840 pixels wide on this machine.
    EXPECT_EQ(screen.right, GetSystemMetrics(SM_CXSCREEN)); // the primary monitor
    EXPECT_EQ(screen.right, 3840);
}

TEST_F(WindowsTest, WindowsEndWithTheirThread)
{
    Recorder recorder;
    HWND window = nullptr;
    // A plain thread creates a window and ends without pumping messages; once it has been joined,
    // its window is gone.
    std::thread([&] {
        // A failed ASSERT_TRUE here returns only from the lambda, not from the test.
        window = createWindow(recorder, WS_POPUP);
        ASSERT_TRUE(IsWindow(window));
    }).join();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_TRUE(desktop().topLevelWindows().empty());
    // The thread that ended heard nothing more: its code no longer runs.
    EXPECT_TRUE(recorder.messages(WM_DESTROY).empty());
    // Posting to the vanished handle fails with ERROR_INVALID_WINDOW_HANDLE.
    EXPECT_FALSE(PostMessageW(window, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

// Passed to the thread by pointer. Its manual-reset event starts unset and is set once the window
// exists.
struct WaitingThread {
    Recorder recorder;
    HANDLE waiting = CreateEventW(nullptr, TRUE, FALSE, nullptr); // set just before its endless wait
    ~WaitingThread() { CloseHandle(waiting); }
};

// Thread body: it creates a recording window, signals, then sleeps forever, so it can end only
// through TerminateThread.
DWORD WINAPI createAndWaitForever(LPVOID parameter)
{
    auto* self = static_cast<WaitingThread*>(parameter);
    CreateWindowExW(0, L"MonovueTestWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, &self->recorder);
    SetEvent(self->waiting);
    Sleep(INFINITE);
    return 0;
}

TEST_F(WindowsTest, TerminatedThreadsWindowsAreGone)
{
    // Terminated only once it waits: a thread stopped inside a call would run on to its next
    // wait, using what the test has already let go.
    WaitingThread waiting;
    HANDLE thread = CreateThread(nullptr, 0, createAndWaitForever, &waiting, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(waiting.waiting, INFINITE), WAIT_OBJECT_0);
    HWND window = FindWindowW(kClass, nullptr);
    ASSERT_NE(window, nullptr);
    // The window is expected to be gone as soon as TerminateThread returns, with no wait for the
    // thread handle.
    ASSERT_TRUE(TerminateThread(thread, 3));
    EXPECT_FALSE(IsWindow(window));
    CloseHandle(thread);
}

// What a thread leaves behind while it runs its message loop: a window, a WinEvent hook and a
// hotkey of its own.
struct LoopingThread {
    // Recorder for the thread's window, which is created with its address.
    Recorder recorder;
    HWND window = nullptr;
    HWINEVENTHOOK hook = nullptr;
    // Manual-reset event, so it stays set for the waiter, which may wait on it after it has been
    // set.
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr); // set once all three exist
    ~LoopingThread() { CloseHandle(ready); }
};

// A no-op callback; the hook only needs to exist.
void CALLBACK ignoreWinEvent(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD) {}

// Id of a hotkey registered without a window, so it belongs to the thread. Re-registering the same
// id and key combination shows whether the ended thread still holds it.
constexpr int kThreadHotkey = 7;

// Thread body: it makes a window, a hook and a hotkey. If any of them fails it returns 1 without
// setting ready, so the waiter sees the thread handle signalled instead. Otherwise it signals
// ready and loops until WM_QUIT.
DWORD WINAPI createAllAndLoop(LPVOID parameter)
{
    auto* self = static_cast<LoopingThread*>(parameter);
    self->window = CreateWindowExW(0, L"MonovueTestWindow", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                   &self->recorder);
    self->hook = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_FOREGROUND, nullptr, ignoreWinEvent, 0, 0,
                                 WINEVENT_OUTOFCONTEXT);
    const BOOL hotkey = RegisterHotKey(nullptr, kThreadHotkey, MOD_ALT | MOD_NOREPEAT, 'Q');
    if (!self->window || !self->hook || !hotkey)
        return 1;
    SetEvent(self->ready);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0)
        DispatchMessageW(&message);
    return 0;
}

// As on Windows, once a thread's handle is signalled its windows, hooks and hotkeys are gone: a
// program that posts WM_QUIT to a thread and waits for it finds none of them. Repeated, since
// the thread's end races the waiter's questions.
TEST_F(WindowsTest, AThreadsHandleIsSignalledOnlyOnceItsWindowsHooksAndHotkeysAreGone)
{
    // Totals over 200 rounds; each one must stay at zero.
    int windowsAlive = 0, hooksAlive = 0, hotkeysHeld = 0;
    for (int round = 0; round < 200; ++round) {
        LoopingThread looping;
        DWORD threadId = 0;
        const HANDLE thread = CreateThread(nullptr, 0, createAllAndLoop, &looping, 0, &threadId);
        ASSERT_NE(thread, nullptr);
        const HANDLE started[] = {looping.ready, thread};
        // Index 0 means ready was set. Any other result, such as the thread having ended because
        // something failed to be created, fails the round.
        ASSERT_EQ(WaitForMultipleObjects(2, started, FALSE, INFINITE), WAIT_OBJECT_0) << "round " << round;
        // WM_QUIT ends the thread's GetMessageW loop. The wait then returns as soon as the handle
        // is signalled, which is the moment the checks below look at.
        ASSERT_TRUE(PostThreadMessageW(threadId, WM_QUIT, 0, 0));
        ASSERT_EQ(WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
        CloseHandle(thread);

        windowsAlive += IsWindow(looping.window) ? 1 : 0;
        // A hook that still exists belongs to another thread: access denied, not an invalid handle.
        if (!UnhookWinEvent(looping.hook) && GetLastError() != static_cast<DWORD>(ERROR_INVALID_HOOK_HANDLE))
            ++hooksAlive;
        // Registering the same id and keys from this thread succeeds only if the ended thread's
        // hotkey was released. It is unregistered at once, ready for the next round.
        if (RegisterHotKey(nullptr, kThreadHotkey, MOD_ALT | MOD_NOREPEAT, 'Q'))
            UnregisterHotKey(nullptr, kThreadHotkey);
        else
            ++hotkeysHeld;
    }
    EXPECT_EQ(windowsAlive, 0);
    EXPECT_EQ(hooksAlive, 0);
    EXPECT_EQ(hotkeysHeld, 0);
}

// Another thread's window going looks at every window the program has: one made at that moment
// is already the program's before the screen has it, and is no stray to be forgotten.
TEST_F(WindowsTest, AWindowMadeWhileAnotherThreadDestroysOneIsKept)
{
    Recorder recorder;
    std::atomic<bool> making{true};
    // A second machine thread keeps creating and destroying windows while this thread makes 2000
    // windows of its own. The atomic flag tells it when to stop.
    test::MachineThread destroyer([&] {
        Recorder own;
        while (making)
            DestroyWindow(createWindow(own));
    });
    int lost = 0;
    for (int round = 0; round < 2000; ++round) {
        const HWND window = createWindow(recorder);
        MSG message;
        // A window the program forgot takes no posted message: the screen's record of it does.
        if (!PostMessageW(window, WM_USER, 0, 0) || !PeekMessageW(&message, window, WM_USER, WM_USER, PM_REMOVE))
            ++lost;
        DestroyWindow(window);
    }
    making = false;
    ASSERT_TRUE(destroyer.join());
    EXPECT_EQ(lost, 0);
}

} // namespace

namespace {

class DescribedDesktopTest : public test::WindowTest {
protected:
    // Builds the machine at clock speed 1.0 from an XML description. It has a 2560x1440 desktop, a
    // process with one window spanning the bottom 40 pixels (1400 to 1440), and a hung editor
    // process whose maximised frame has one child view.
    DescribedDesktopTest()
        : WindowTest(1.0, R"(<machine name="described">
  <desktop width="2560" height="1440">
    <process image="C:\Windows\explorer.exe">
      <window class="Shell_TrayWnd" left="0" top="1400" right="2560" bottom="1440" style="0x96000000"/>
    </process>
    <process image="C:\Editor\editor.exe" hung="true">
      <window class="EditorFrame" title="notes" left="100" top="100" right="900" bottom="700" state="maximized">
        <window class="EditorView" left="100" top="130" right="900" bottom="700" style="0x50000000"/>
      </window>
    </process>
  </desktop>
</machine>)")
    {
    }
};

TEST_F(DescribedDesktopTest, ProgramsOfTheDescriptionAreRunning)
{
    std::vector<HWND> enumerated;
    EnumWindows([](HWND w, LPARAM p) -> BOOL {
        reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
        return TRUE;
    }, reinterpret_cast<LPARAM>(&enumerated));
    // Two top-level windows, one per process; the child view is not enumerated.
    ASSERT_EQ(enumerated.size(), 2u);
    wchar_t name[32];
    GetClassNameW(enumerated[0], name, 32);
    EXPECT_STREQ(name, L"EditorFrame"); // the last described is on top
    EXPECT_TRUE(IsZoomed(enumerated[0]));
    RECT rect;
    GetWindowRect(enumerated[0], &rect);
    // The frame is maximised to the described screen width of 2560 instead of its described right
    // edge of 900.
    EXPECT_EQ(rect.right, 2560); // maximised on the described screen
    EXPECT_TRUE(IsHungAppWindow(enumerated[0]));
    DWORD_PTR result;
    // Because the process is hung, SendMessageTimeoutW with SMTO_ABORTIFHUNG returns 0.
    EXPECT_EQ(SendMessageTimeoutW(enumerated[0], WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 1000, &result), 0);
    // FindWindowExW with the frame as parent searches the frame's children, which FindWindowW does
    // not.
    HWND view = FindWindowExW(enumerated[0], nullptr, L"EditorView", nullptr);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(GetParent(view), enumerated[0]);
    EXPECT_EQ(FindWindowW(L"EditorView", nullptr), nullptr); // children are not top-level
}

} // namespace
