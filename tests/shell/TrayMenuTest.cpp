// A click on the tray icon reaches its owner as Windows sends it; the popup menu the owner
// shows is recorded whole, and the user's scripted choice comes back as WM_COMMAND.
#include "support/MachineTest.h"

#include <shellapi.h>
#include <windows.h>

#include <sim/NotificationArea.h>
#include <sim/PopupMenus.h>

#include <vector>

namespace {

constexpr UINT kTrayMessage = WM_USER + 2222;
constexpr UINT kIconId = 128;

struct Received {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// What the hidden window saw, and how its tray handler shows the menu.
std::vector<Received> g_received;
UINT g_trackFlags = TPM_RIGHTALIGN;
UINT g_returned = 0;

HMENU buildTrayMenu()
{
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 3248, L"Technical Support");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    for (int display = 1; display <= 2; ++display) {
        HMENU modes = CreatePopupMenu();
        AppendMenuW(modes, MF_STRING | (display == 2 ? MF_CHECKED : 0), MAKELONG(1025, display), L"sRGB");
        AppendMenuW(modes, MF_STRING, MAKELONG(1026, display), L"FPS");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(modes), display == 1 ? L"DELL S2817Q" : L"AOC 2270W");
    }
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 3250, L"About");
    AppendMenuW(menu, MF_STRING, 3247, L"Exit");
    return menu;
}

LRESULT CALLBACK hiddenWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kTrayMessage || message == WM_COMMAND)
        g_received.push_back({message, wParam, lParam});
    if (message == kTrayMessage && LOWORD(lParam) == WM_RBUTTONUP) {
        SetForegroundWindow(window);
        POINT point{};
        GetCursorPos(&point);
        HMENU menu = buildTrayMenu();
        g_returned = static_cast<UINT>(TrackPopupMenuEx(menu, g_trackFlags, point.x, point.y, window, nullptr));
        DestroyMenu(menu);
        return 1;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

class TrayMenuTest : public test::MachineTest {
protected:
    void SetUp() override
    {
        g_received.clear();
        g_trackFlags = TPM_RIGHTALIGN;
        g_returned = 0;
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = hiddenWindowProc;
        windowClass.lpszClassName = L"TrayMenuTestClass";
        ASSERT_NE(RegisterClassW(&windowClass), 0);
        window = CreateWindowExW(0, L"TrayMenuTestClass", L"hidden", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = kIconId;
        data.uFlags = NIF_MESSAGE | NIF_TIP;
        data.uCallbackMessage = kTrayMessage;
        wcscpy_s(data.szTip, _countof(data.szTip), L"TAVO Monovue");
        ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &data));
    }

    void setVersion(UINT version)
    {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = window;
        data.uID = kIconId;
        data.uVersion = version;
        ASSERT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &data));
    }

    // Handles what is queued for the window now.
    void pump()
    {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&message);
    }

    uint64_t owner() const { return reinterpret_cast<uintptr_t>(window); }
    sim::NotificationArea& area() { return machine().component<sim::NotificationArea>(); }
    sim::PopupMenus& menus() { return machine().component<sim::PopupMenus>(); }

    HWND window = nullptr;
};

TEST_F(TrayMenuTest, RightClickShowsTheMenuAndTheChoiceArrivesAsWmCommand)
{
    menus().chooseText({L"AOC 2270W", L"FPS"});
    ASSERT_TRUE(area().click(owner(), kIconId, sim::Click::Right));
    pump();

    // Version 0: the icon id in wParam, the mouse message in lParam.
    ASSERT_GE(g_received.size(), 3u);
    EXPECT_EQ(g_received[0].message, kTrayMessage);
    EXPECT_EQ(g_received[0].wParam, kIconId);
    EXPECT_EQ(g_received[0].lParam, WM_RBUTTONDOWN);
    EXPECT_EQ(g_received[1].lParam, WM_RBUTTONUP);
    const Received& command = g_received.back();
    EXPECT_EQ(command.message, static_cast<UINT>(WM_COMMAND));
    EXPECT_EQ(command.wParam, static_cast<WPARAM>(MAKELONG(1026, 2))); // the display in the high word
    EXPECT_EQ(command.lParam, 0);

    const std::vector<sim::ShownMenu> shown = menus().shown();
    ASSERT_EQ(shown.size(), 1u);
    const sim::ShownMenu& menu = shown[0];
    EXPECT_EQ(menu.owner, owner());
    EXPECT_TRUE(menu.ownerWasForeground);
    EXPECT_EQ(menu.chosen, static_cast<uint32_t>(MAKELONG(1026, 2)));
    EXPECT_EQ(std::make_pair(menu.x, menu.y), *area().anchor(owner(), kIconId)); // where the click was
    EXPECT_EQ(menu.flags, static_cast<uint32_t>(TPM_RIGHTALIGN));
    ASSERT_EQ(menu.entries.size(), 6u);
    EXPECT_EQ(menu.entries[1].kind, sim::MenuEntry::Kind::Separator);
    EXPECT_EQ(menu.entries[3].kind, sim::MenuEntry::Kind::Popup);
    EXPECT_EQ(menu.entries[3].text, L"AOC 2270W");
    ASSERT_EQ(menu.entries[3].entries.size(), 2u);
    EXPECT_TRUE(menu.entries[3].entries[0].checked);
    EXPECT_FALSE(menu.entries[2].entries[0].checked);
    EXPECT_FALSE(menu.entries[4].enabled);
    EXPECT_EQ(menu.entries[5].command, 3247u);
}

TEST_F(TrayMenuTest, ReturnCommandFormAnswersTheChoiceAndPostsNothing)
{
    g_trackFlags = TPM_RETURNCMD | TPM_NONOTIFY;
    menus().chooseCommand(3247);
    menus().chooseText({L"About"}); // disabled: the user cannot pick it
    menus().dismissNext();
    const UINT expected[] = {3247, 0, 0};
    for (const UINT answer : expected) {
        g_received.clear();
        ASSERT_TRUE(area().click(owner(), kIconId, sim::Click::Right));
        pump();
        EXPECT_EQ(g_returned, answer);
        for (const Received& received : g_received)
            EXPECT_NE(received.message, static_cast<UINT>(WM_COMMAND));
    }
    const std::vector<sim::ShownMenu> shown = menus().shown();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].note, L"\"About\" is disabled");
}

TEST_F(TrayMenuTest, NewerVersionsCarryTheEventAndAnchorAsWindowsDoes)
{
    setVersion(NOTIFYICON_VERSION_4);
    ASSERT_TRUE(area().click(owner(), kIconId, sim::Click::Left));
    NOTIFYICONDATAW balloon{};
    balloon.cbSize = sizeof balloon;
    balloon.hWnd = window;
    balloon.uID = kIconId;
    balloon.uFlags = NIF_INFO;
    wcscpy_s(balloon.szInfo, _countof(balloon.szInfo), L"Display settings restored");
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &balloon));
    pump();

    const auto [x, y] = *area().anchor(owner(), kIconId);
    std::vector<UINT> events;
    for (const Received& received : g_received) {
        EXPECT_EQ(HIWORD(received.lParam), kIconId);
        EXPECT_EQ(received.wParam, static_cast<WPARAM>(MAKEWPARAM(x, y)));
        events.push_back(LOWORD(received.lParam));
    }
    EXPECT_EQ(events, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONUP, NIN_SELECT, NIN_BALLOONSHOW}));
}

} // namespace
