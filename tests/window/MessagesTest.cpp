// Message queues: posting across threads, sending across threads (with nested handling while
// a sender waits), time-outs and hung receivers, retrieval order and filters, and waits that
// also watch the queue.
#include "WindowFixture.h"

#include <atomic>

namespace {

using test::Received;
using test::Recorder;
using test::WindowThread;

class MessagesTest : public test::WindowTest {};

TEST_F(MessagesTest, PostedFromAnotherThreadArriveInOrder)
{
    Recorder recorder;
    WindowThread owner(recorder);
    std::thread poster([&] {
        for (WPARAM i = 0; i < 200; ++i)
            ASSERT_TRUE(PostMessageW(owner.window(), WM_USER + 1, i, 0));
    });
    poster.join();
    owner.quit();
    const auto arrived = recorder.messages(WM_USER + 1);
    ASSERT_EQ(arrived.size(), 200u);
    for (WPARAM i = 0; i < 200; ++i) {
        EXPECT_EQ(arrived[i].wParam, i);
        EXPECT_EQ(arrived[i].threadId, owner.threadId()); // handled in the owner's loop
    }
}

TEST_F(MessagesTest, PostingToAThreadNeedsItsQueue)
{
    std::atomic<DWORD> threadId{0};
    std::atomic<bool> done{false};
    std::thread idle([&] {
        threadId = GetCurrentThreadId();
        while (!done)
            Sleep(1);
    });
    while (!threadId)
        Sleep(1);
    EXPECT_FALSE(PostThreadMessageW(threadId, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_THREAD_ID));
    done = true;
    idle.join();

    // A thread's own queue exists once it asks for messages.
    MSG message;
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_USER, 5, 6));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 5u);
}

TEST_F(MessagesTest, MessagesThatCarryPointersAreSentOnly)
{
    Recorder recorder;
    WindowThread owner(recorder);
    wchar_t text[16] = L"stale";
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)},
        {WM_GETTEXT, 16, reinterpret_cast<LPARAM>(text)},
        {WM_COPYDATA, 0, reinterpret_cast<LPARAM>(text)},
    };
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE); // this thread's queue
    for (const auto& c : cases) {
        SetLastError(0);
        EXPECT_FALSE(PostMessageW(owner.window(), c.message, c.wParam, c.lParam)) << c.message;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)) << c.message;
        SetLastError(0);
        EXPECT_FALSE(PostThreadMessageW(GetCurrentThreadId(), c.message, c.wParam, c.lParam)) << c.message;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MESSAGE_SYNC_ONLY)) << c.message;
    }
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE));
    owner.quit();
    for (const auto& c : cases)
        EXPECT_TRUE(recorder.messages(c.message).empty()) << c.message;
}

TEST_F(MessagesTest, CrossThreadSendReturnsTheHandlersResult)
{
    Recorder recorder;
    recorder.setHandler([](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return static_cast<LRESULT>(w * 3);
        return std::nullopt;
    });
    WindowThread owner(recorder);
    // Stepped: the time-out cannot run out before a busy host has run the window's thread.
    clock().setStepped(true);
    EXPECT_EQ(SendMessageW(owner.window(), WM_USER, 14, 0), 42);
    EXPECT_EQ(recorder.messages(WM_USER).back().threadId, owner.threadId());
    DWORD_PTR result = 0;
    EXPECT_TRUE(SendMessageTimeoutW(owner.window(), WM_USER, 5, 0, SMTO_NORMAL, 1000, &result));
    EXPECT_EQ(result, 15u);
}

TEST_F(MessagesTest, ASenderStillAnswersWhatIsSentToIt)
{
    // The window thread, handling our message, sends back to a window of ours: we answer while
    // we wait, and its answer becomes part of the reply.
    Recorder local;
    local.setHandler([](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 2)
            return 100;
        return std::nullopt;
    });
    HWND ours = createWindow(local);
    Recorder remote;
    remote.setHandler([ours](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return SendMessageW(ours, WM_USER + 2, 0, 0) + 1;
        return std::nullopt;
    });
    WindowThread owner(remote);
    EXPECT_EQ(SendMessageW(owner.window(), WM_USER, 0, 0), 101);
    ASSERT_EQ(local.messages(WM_USER + 2).size(), 1u);
    EXPECT_EQ(local.messages(WM_USER + 2)[0].threadId, GetCurrentThreadId());
}

TEST_F(MessagesTest, SendMessageTimeoutGivesUpOnABusyOrHungWindow)
{
    Recorder recorder;
    std::atomic<bool> busy{false};
    recorder.setHandler([&busy](HWND, UINT m, WPARAM w, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER) {
            busy = true;
            Sleep(static_cast<DWORD>(w)); // stops pumping for that long
        }
        return std::nullopt;
    });
    // Stepped: the time-outs below are measured exactly, however slowly a busy host runs the owner.
    clock().setStepped(true);
    WindowThread owner(recorder);
    ASSERT_TRUE(PostMessageW(owner.window(), WM_USER, 60000, 0));
    while (!busy)
        Sleep(1);

    // Busy but not yet hung: the full time-out passes.
    uint64_t before = clock().nowMs();
    DWORD_PTR result = 0;
    EXPECT_EQ(SendMessageTimeoutW(owner.window(), WM_USER + 1, 0, 0, SMTO_ABORTIFHUNG, 2000, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(clock().nowMs() - before, 2000u);

    // Five seconds without looking at its queue: hung, so the sender returns at once.
    Sleep(4000);
    EXPECT_TRUE(IsHungAppWindow(owner.window()));
    before = clock().nowMs();
    EXPECT_EQ(SendMessageTimeoutW(owner.window(), WM_USER + 1, 0, 0, SMTO_ABORTIFHUNG, 30000, &result), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_EQ(clock().nowMs() - before, 0u);
    // A message that timed out before it was handled is not delivered later, once the owner
    // pumps again. Waited out in the machine: joining the owner alone would not let time move.
    Sleep(60000);
    owner.quit();
    EXPECT_TRUE(recorder.messages(WM_USER + 1).empty());
}

TEST_F(MessagesTest, RetrievalOrderAndFilters)
{
    Recorder recorder;
    HWND window = createWindow(recorder);
    ASSERT_TRUE(PostMessageW(window, WM_USER + 5, 0, 0));
    ASSERT_TRUE(PostMessageW(window, WM_USER + 1, 0, 0));
    ASSERT_TRUE(PostThreadMessageW(GetCurrentThreadId(), WM_APP, 0, 0));

    MSG message;
    // A range takes the first message inside it; PM_NOREMOVE leaves it.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER + 2, PM_NOREMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 1));
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_USER, WM_USER + 2, PM_REMOVE));
    EXPECT_FALSE(PeekMessageW(&message, nullptr, WM_USER, WM_USER + 2, PM_REMOVE));
    // -1 takes thread messages only.
    ASSERT_TRUE(PeekMessageW(&message, reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1)), 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, static_cast<UINT>(WM_APP));
    PostQuitMessage(3);
    // Posted messages come before WM_QUIT, which ends the loop with its code.
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), TRUE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_USER + 5));
    EXPECT_EQ(GetMessageW(&message, nullptr, 0, 0), FALSE);
    EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_EQ(GetMessageW(&message, reinterpret_cast<HWND>(uintptr_t{0x7FFFFFF0}), 0, 0), -1);
}

TEST_F(MessagesTest, MsgWaitWakesForObjectsAndForInput)
{
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    MSG message;
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    uint64_t before = clock().nowMs();
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 1000, QS_ALLINPUT), WAIT_TIMEOUT);
    EXPECT_GE(clock().nowMs() - before, 1000u);

    const DWORD self = GetCurrentThreadId();
    std::thread poster([&] {
        Sleep(200);
        PostThreadMessageW(self, WM_USER, 0, 0);
    });
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    poster.join();
    // Only new input wakes the wait again; MWMO_INPUTAVAILABLE sees what is already there.
    PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 100, QS_POSTMESSAGE, 0), WAIT_TIMEOUT);
    EXPECT_EQ(MsgWaitForMultipleObjectsEx(1, &event, 100, QS_POSTMESSAGE, MWMO_INPUTAVAILABLE), WAIT_OBJECT_0 + 1);

    SetEvent(event);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &event, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    CloseHandle(event);
}

TEST_F(MessagesTest, RegisteredMessagesAreSharedAndCaseInsensitive)
{
    const UINT first = RegisterWindowMessageW(L"TintwellColorSpace");
    EXPECT_GE(first, 0xC000u);
    EXPECT_LE(first, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageW(L"TINTWELLCOLORSPACE"), first);
    EXPECT_EQ(RegisterWindowMessageA("tintwellcolorspace"), first);
    EXPECT_NE(RegisterWindowMessageW(L"TAVOMonovueHotkey"), first);
    EXPECT_EQ(RegisterWindowMessageW(L""), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // The table belongs to the session, not the process: a restarted program finds it again.
    sim::Machine::restart();
    EXPECT_EQ(RegisterWindowMessageW(L"tintwellColorSpace"), first);
}

TEST_F(MessagesTest, MessageFilterIsRecorded)
{
    Recorder recorder;
    HWND window = createWindow(recorder);
    CHANGEFILTERSTRUCT status{sizeof status, 99};
    ASSERT_TRUE(ChangeWindowMessageFilterEx(window, WM_COMMAND, MSGFLT_ALLOW, &status));
    EXPECT_EQ(status.ExtStatus, static_cast<DWORD>(MSGFLTINFO_NONE));
    ASSERT_TRUE(ChangeWindowMessageFilterEx(window, WM_COMMAND, MSGFLT_ALLOW, &status));
    EXPECT_EQ(status.ExtStatus, static_cast<DWORD>(MSGFLTINFO_ALREADYALLOWED_FORWND));
    const auto recorded = desktop().window(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)));
    EXPECT_EQ(recorded->allowedMessages, (std::set<uint32_t>{WM_COMMAND}));
    status.cbSize = 1;
    EXPECT_FALSE(ChangeWindowMessageFilterEx(window, WM_COMMAND, MSGFLT_ALLOW, &status));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
