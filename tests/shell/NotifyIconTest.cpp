// The notification-area icon: its state, balloons, and the versions of its record.
#include "support/MachineTest.h"

#include <shellapi.h>
#include <windows.h>

#include <sim/NotificationArea.h>

#include <string>

namespace {

// A fixed fake handle that no window uses; the area keys its icons by this owner together with the
// uID.
const HWND kOwner = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(0x1234));

class NotifyIconTest : public test::MachineTest {
protected:
    // Builds a full-size record for icon 128 with callback message WM_USER + 2222 and icon 0x77;
    // only the fields named in flags take effect.
    NOTIFYICONDATAW record(UINT flags)
    {
        NOTIFYICONDATAW data{};
        data.cbSize = sizeof data;
        data.hWnd = kOwner;
        data.uID = 128;
        data.uFlags = flags;
        data.uCallbackMessage = 0x0400 + 2222;
        data.hIcon = reinterpret_cast<HICON>(static_cast<ULONG_PTR>(0x77));
        wcscpy_s(data.szTip, _countof(data.szTip), L"TAVO Monovue");
        return data;
    }
    sim::NotificationArea& area() { return machine().component<sim::NotificationArea>(); }
    // Converts the owner to the integer form the area uses as its key.
    uint64_t owner() const { return reinterpret_cast<uintptr_t>(kOwner); }
};

TEST_F(NotifyIconTest, AddModifyAndDeleteKeepTheAreaState)
{
    NOTIFYICONDATAW add = record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &add));
    // A second add with the same window and id fails, so the icon stays unique.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_ADD, &add)); // one icon per window and id

    auto icon = area().icon(owner(), 128);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->tip, L"TAVO Monovue");
    EXPECT_EQ(icon->callbackMessage, 0x0400u + 2222);
    EXPECT_TRUE(icon->hasCallback);
    EXPECT_EQ(icon->icon, 0x77u);

    // Only the fields the flags name change.
    NOTIFYICONDATAW tip = record(NIF_TIP);
    wcscpy_s(tip.szTip, _countof(tip.szTip), L"Monovue: 2 displays");
    // hIcon is cleared, but NIF_ICON is not in the flags, so the icon stays 0x77.
    tip.hIcon = nullptr;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &tip));
    icon = area().icon(owner(), 128);
    EXPECT_EQ(icon->tip, L"Monovue: 2 displays");
    EXPECT_EQ(icon->icon, 0x77u);

    NOTIFYICONDATAW version = record(0);
    version.uVersion = 2;
    // Version 2 is refused, while NOTIFYICON_VERSION_4 is accepted and stored as 4.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_SETVERSION, &version));
    version.uVersion = NOTIFYICON_VERSION_4;
    EXPECT_TRUE(Shell_NotifyIconW(NIM_SETVERSION, &version));
    EXPECT_EQ(area().icon(owner(), 128)->version, 4u);

    ASSERT_TRUE(Shell_NotifyIconW(NIM_DELETE, &add));
    EXPECT_TRUE(area().icons().empty());
    // Once the icon is deleted, both modify and a second delete fail.
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &tip));
    EXPECT_FALSE(Shell_NotifyIconW(NIM_DELETE, &add));
}

TEST_F(NotifyIconTest, BalloonIsRecordedWithTitleTextIconAndTimeout)
{
    NOTIFYICONDATAW add = record(NIF_MESSAGE | NIF_ICON | NIF_TIP);
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &add));

    NOTIFYICONDATAW balloon = record(NIF_INFO);
    wcscpy_s(balloon.szInfoTitle, _countof(balloon.szInfoTitle), L"Application sync");
    wcscpy_s(balloon.szInfo, _countof(balloon.szInfo), L"Colour mode FPS applied to Display 1");
    balloon.dwInfoFlags = NIIF_INFO;
    balloon.uTimeout = 5000;
    const uint64_t before = clock().nowMs();
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &balloon));

    // An empty text shows nothing.
    NOTIFYICONDATAW empty = record(NIF_INFO);
    // The second record has NIF_INFO but empty text, so it adds no balloon and the count stays at
    // one.
    ASSERT_TRUE(Shell_NotifyIconW(NIM_MODIFY, &empty));

    const auto balloons = area().balloons();
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].title, L"Application sync");
    EXPECT_EQ(balloons[0].text, L"Colour mode FPS applied to Display 1");
    EXPECT_EQ(balloons[0].infoFlags, static_cast<uint32_t>(NIIF_INFO));
    EXPECT_EQ(balloons[0].timeoutMs, 5000u);
    EXPECT_GE(balloons[0].shownAtMs, before);
    EXPECT_EQ(balloons[0].id, 128u);
}

TEST_F(NotifyIconTest, TextsStopAtTheirFieldsAndTheRecordVersion)
{
    // A full tip buffer without a terminator gives 127 characters; the first version of the
    // record has 64-character tips and no balloons.
    NOTIFYICONDATAW full = record(NIF_TIP | NIF_INFO);
    // With no terminator in either buffer, the 128-wide tip is read as 127 characters and the
    // 256-wide info text as 255.
    std::fill(std::begin(full.szTip), std::end(full.szTip), L'T');
    std::fill(std::begin(full.szInfo), std::end(full.szInfo), L'B');
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &full));
    EXPECT_EQ(area().icon(owner(), 128)->tip, std::wstring(127, L'T'));
    ASSERT_EQ(area().balloons().size(), 1u);
    EXPECT_EQ(area().balloons()[0].text, std::wstring(255, L'B'));

    NOTIFYICONDATAW first = full;
    // The first record size carries a 64-character tip, read as 63 characters, and no balloon
    // fields, so no new balloon appears; the new uID avoids clashing with icon 128.
    first.cbSize = NOTIFYICONDATAW_V1_SIZE;
    first.uID = 129;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &first));
    EXPECT_EQ(area().icon(owner(), 129)->tip, std::wstring(63, L'T'));
    EXPECT_EQ(area().balloons().size(), 1u);

    NOTIFYICONDATAW odd = full;
    // 100 bytes matches no record version, so the call fails with ERROR_INVALID_PARAMETER.
    odd.cbSize = 100;
    EXPECT_FALSE(Shell_NotifyIconW(NIM_MODIFY, &odd));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
