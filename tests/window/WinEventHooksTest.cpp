// Out-of-context WinEvent hooks: callbacks run on the installing thread only while it pumps,
// skip the own process when asked, and follow what the simulated programs do.
#include "WindowFixture.h"

namespace {

using test::Recorder;

// One delivered WinEvent. It holds the event kind, the window it names, the thread the event
// reports as its source, and the thread the callback actually ran on, so a test can check both
// where an event came from and where it was delivered.
struct Event {
    DWORD event;
    HWND window;
    DWORD thread;
    DWORD callbackThread;
};

// Every hook in a test shares this list because a WinEvent callback gets no user pointer. The
// fixture constructor empties it, so each test sees only its own events, in delivery order.
std::vector<Event> g_events;

// Callback for every hook here. It checks that each event concerns a whole window rather than a
// child object, then appends the event with the current thread as the thread that ran the
// callback.
void CALLBACK recordEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG objectId, LONG childId, DWORD thread, DWORD)
{
    EXPECT_EQ(objectId, OBJID_WINDOW);
    EXPECT_EQ(childId, CHILDID_SELF);
    g_events.push_back(Event{event, window, thread, GetCurrentThreadId()});
}

class WinEventHooksTest : public test::WindowTest {
protected:
    // Cleared on construction so that events from an earlier test in the same process cannot leak
    // into this test's expectations.
    WinEventHooksTest() { g_events.clear(); }

    // Makes a visible 800x600 top-level window owned by the given simulated process, so its events
    // come from another process and pass WINEVENT_SKIPOWNPROCESS. The desktop's 32-bit handle is
    // widened to an HWND through uintptr_t.
    HWND simulatedWindow(uint32_t process)
    {
        sim::WindowDescription description;
        description.processId = process;
        description.className = L"Chrome_WidgetWin_1";
        description.title = L"Browser";
        description.style = WS_OVERLAPPEDWINDOW;
        description.rect = sim::Rect{0, 0, 800, 600};
        description.visible = true;
        return reinterpret_cast<HWND>(uintptr_t{desktop().createWindow(description)});
    }

    // Returns the event kinds alone, in delivery order, so that whole sequences can be compared at
    // once.
    std::vector<DWORD> eventKinds() const
    {
        std::vector<DWORD> kinds;
        for (const Event& e : g_events)
            kinds.push_back(e.event);
        return kinds;
    }
};

TEST_F(WinEventHooksTest, RunsOnlyWhileTheInstallingThreadPumpsAndNeverForTheOwnProcess)
{
    // Covers every event kind, delivered out of context, and skips this process.
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, recordEvent, 0, 0,
                                         WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS);
    ASSERT_NE(hook, nullptr);
    const uint32_t browser = desktop().startProcess(L"C:\\Program Files\\Browser\\browser.exe");
    HWND window = simulatedWindow(browser);
    // Converts the HWND back to the desktop's 32-bit id, the reverse of the widening in
    // simulatedWindow.
    desktop().moveWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)), sim::Rect{10, 10, 810, 610});
    Recorder recorder;
    // The own window's creation and move happen in this process, so SKIPOWNPROCESS keeps them out
    // of the list expected after the pump.
    HWND own = createWindow(recorder, WS_POPUP | WS_VISIBLE);
    SetWindowPos(own, nullptr, 5, 5, 50, 50, SWP_NOZORDER);
    EXPECT_TRUE(g_events.empty()); // nothing runs until the thread pumps

    // Queued events are delivered only here, on this thread.
    pump();
    // The simulated window produces three events: created, shown (it was described visible), and
    // moved once by moveWindow.
    EXPECT_EQ(eventKinds(), (std::vector<DWORD>{EVENT_OBJECT_CREATE, EVENT_OBJECT_SHOW, EVENT_OBJECT_LOCATIONCHANGE}));
    for (const Event& e : g_events) {
        EXPECT_EQ(e.window, window);
        // The source thread is the simulated process's main thread, while the callback runs on the
        // test thread that installed the hook.
        EXPECT_EQ(e.thread, desktop().process(browser)->mainThreadId);
        EXPECT_EQ(e.callbackThread, GetCurrentThreadId());
    }

    // Removed hooks are not called again, even for events already queued.
    desktop().setTitle(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)), L"Other");
    // A second thread tries to remove the hook and must be refused with access denied, which
    // leaves the hook installed.
    std::thread([&] {
        EXPECT_FALSE(UnhookWinEvent(hook)); // only the installing thread removes it
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }).join();
    // The installing thread unhooks before pumping, so the title-change event queued above is
    // dropped and the count stays at 3.
    EXPECT_TRUE(UnhookWinEvent(hook));
    pump();
    EXPECT_EQ(g_events.size(), 3u);
    // Unhooking the same handle a second time fails because the handle no longer names a hook.
    EXPECT_FALSE(UnhookWinEvent(hook));
}

TEST_F(WinEventHooksTest, WithoutSkippingTheOwnProcessItsWindowsAreReported)
{
    // This range holds only the create and destroy kinds, so the own window's two events are
    // expected and nothing else.
    ASSERT_NE(SetWinEventHook(EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY, nullptr, recordEvent, 0, 0,
                              WINEVENT_OUTOFCONTEXT),
              nullptr);
    Recorder recorder;
    HWND own = createWindow(recorder);
    // The window is destroyed before pumping, yet both events are still delivered, and the first
    // one still carries the old handle.
    DestroyWindow(own);
    pump();
    EXPECT_EQ(eventKinds(), (std::vector<DWORD>{EVENT_OBJECT_CREATE, EVENT_OBJECT_DESTROY}));
    EXPECT_EQ(g_events[0].window, own);
}

TEST_F(WinEventHooksTest, ADragRaisesForegroundThenMoveSizeEvents)
{
    // There are two hooks with separate ranges but one shared callback, so g_events interleaves
    // their events in the order they were raised.
    ASSERT_NE(SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZEEND, nullptr, recordEvent, 0, 0,
                              WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS),
              nullptr);
    ASSERT_NE(SetWinEventHook(EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE, nullptr, recordEvent, 0, 0,
                              WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS),
              nullptr);
    const uint32_t browser = desktop().startProcess(L"C:\\browser.exe");
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(simulatedWindow(browser)));
    // Starting the drag first makes the window foreground, which is why FOREGROUND precedes
    // MOVESIZESTART in the expected list; each moveWindow then adds one LOCATIONCHANGE.
    desktop().startMoveSize(handle);
    desktop().moveWindow(handle, sim::Rect{100, 0, 900, 600});
    desktop().moveWindow(handle, sim::Rect{200, 0, 1000, 600});
    desktop().endMoveSize(handle);
    pump();
    EXPECT_EQ(eventKinds(), (std::vector<DWORD>{EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZESTART,
                                                EVENT_OBJECT_LOCATIONCHANGE, EVENT_OBJECT_LOCATIONCHANGE,
                                                EVENT_SYSTEM_MOVESIZEEND}));
}

TEST_F(WinEventHooksTest, HookArgumentsAreChecked)
{
    // A range whose minimum is above its maximum (DESTROY lies above CREATE) is refused, and so is
    // a null callback, each with its own error code.
    EXPECT_EQ(SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_CREATE, nullptr, recordEvent, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HOOK_FILTER));
    EXPECT_EQ(SetWinEventHook(EVENT_MIN, EVENT_MAX, nullptr, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FILTER_PROC));
}

} // namespace
