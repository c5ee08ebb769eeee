// System-wide hotkeys: the owner-thread rule, combinations held elsewhere, and WM_HOTKEY.
#include "WindowFixture.h"

namespace {

using test::Recorder;

// Each test creates its windows on the test's own thread, which is therefore the thread allowed to
// register hotkeys for them.
class HotkeysTest : public test::WindowTest {};

TEST_F(HotkeysTest, OnlyTheWindowsThreadRegistersAndAHeldCombinationFails)
{
    Recorder recorder;
    HWND window = createWindow(recorder);
    std::thread([&] {
        // The window belongs to the test's thread, so this thread may not register for it.
        EXPECT_FALSE(RegisterHotKey(window, 1, MOD_CONTROL | MOD_ALT, 'M'));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WINDOW_OF_OTHER_THREAD));
    }).join();

    const uint32_t other = desktop().startProcess(L"C:\\Program Files\\Other\\other.exe");
    ASSERT_TRUE(desktop().claimHotkey(MOD_WIN, VK_LEFT, other, 0xFFFF0001));
    // Another process holds Win+Left; adding MOD_NOREPEAT does not make it a different
    // combination.
    EXPECT_FALSE(RegisterHotKey(window, 2, MOD_WIN | MOD_NOREPEAT, VK_LEFT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_ALREADY_REGISTERED));

    ASSERT_TRUE(RegisterHotKey(window, 3, MOD_CONTROL | MOD_ALT | MOD_NOREPEAT, 'M'));
    // Held by this process now, for any other registration too.
    EXPECT_FALSE(RegisterHotKey(window, 4, MOD_CONTROL | MOD_ALT, 'M'));
    EXPECT_TRUE(desktop().pressHotkey(MOD_CONTROL | MOD_ALT, 'M'));
    pump();
    const auto hotkeys = recorder.messages(WM_HOTKEY);
    ASSERT_EQ(hotkeys.size(), 1u);
    EXPECT_EQ(hotkeys[0].wParam, 3u);
    // The low word carries the modifiers without MOD_NOREPEAT, the high word the virtual key.
    EXPECT_EQ(LOWORD(hotkeys[0].lParam), MOD_CONTROL | MOD_ALT);
    EXPECT_EQ(HIWORD(hotkeys[0].lParam), 'M');

    // A press of the other program's combination never reaches us.
    EXPECT_TRUE(desktop().pressHotkey(MOD_WIN, VK_LEFT));
    pump();
    EXPECT_EQ(recorder.messages(WM_HOTKEY).size(), 1u);

    EXPECT_TRUE(UnregisterHotKey(window, 3));
    EXPECT_FALSE(UnregisterHotKey(window, 3));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_HOTKEY_NOT_REGISTERED));
    // pressHotkey reports whether any registration took the press; after unregistering, none does.
    EXPECT_FALSE(desktop().pressHotkey(MOD_CONTROL | MOD_ALT, 'M'));
}

TEST_F(HotkeysTest, DestroyingTheWindowReleasesItsHotkeys)
{
    Recorder recorder;
    HWND window = createWindow(recorder);
    ASSERT_TRUE(RegisterHotKey(window, 1, MOD_SHIFT, VK_F12));
    DestroyWindow(window);
    HWND next = createWindow(recorder);
    EXPECT_TRUE(RegisterHotKey(next, 1, MOD_SHIFT, VK_F12));
    // A thread hotkey posts to the thread's queue.
    ASSERT_TRUE(RegisterHotKey(nullptr, 9, MOD_ALT, VK_F1));
    // No pump is needed: the WM_HOTKEY goes straight into this thread's queue with no window.
    desktop().pressHotkey(MOD_ALT, VK_F1);
    MSG message;
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_HOTKEY, WM_HOTKEY, PM_REMOVE));
    EXPECT_EQ(message.hwnd, nullptr);
    EXPECT_EQ(message.wParam, 9u);
}

} // namespace
