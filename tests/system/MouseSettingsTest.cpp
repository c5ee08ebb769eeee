// The user's mouse settings through SystemParametersInfoW and the double-click time.
#include "support/MachineTest.h"

#include <windows.h>

#include <sim/InputSettings.h>

namespace {

class MouseSettingsTest : public test::MachineTest {
protected:
    sim::InputSettings& input() { return machine().component<sim::InputSettings>(); }
    // SPI_SETMOUSESPEED takes the speed in pvParam itself, not through a pointer, hence the cast
    // through UINT_PTR. With fWinIni at 0, the change is neither saved nor announced.
    static BOOL setSpeed(UINT speed)
    {
        return SystemParametersInfoW(SPI_SETMOUSESPEED, 0, reinterpret_cast<PVOID>(static_cast<UINT_PTR>(speed)), 0);
    }
};

// The defaults checked are a speed of 10, 3 wheel lines and 500 ms.
TEST_F(MouseSettingsTest, TheMachineStartsWithWindowsDefaults)
{
    int speed = 0;
    UINT lines = 0;
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETMOUSESPEED, 0, &speed, 0));
    EXPECT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
    EXPECT_EQ(speed, 10);
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(GetDoubleClickTime(), 500u);
}

TEST_F(MouseSettingsTest, SpeedsOutsideOneToTwentyAreRefused)
{
    // 0 and 21 sit just outside 1 to 20, and 1000 far outside it. Each must fail with
    // ERROR_INVALID_PARAMETER.
    for (UINT speed : {0u, 21u, 1000u}) {
        EXPECT_FALSE(setSpeed(speed)) << speed;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }
    // The refusals leave the stored speed at its default.
    EXPECT_EQ(input().mouseSpeed(), 10u);
    // Both bounds are accepted, and the last one set, 20, is the one kept.
    EXPECT_TRUE(setSpeed(1));
    EXPECT_TRUE(setSpeed(20));
    EXPECT_EQ(input().mouseSpeed(), 20u);
}

TEST_F(MouseSettingsTest, DoubleClickTimeZeroIsTheDefaultAndFiveSecondsTheLongest)
{
    EXPECT_TRUE(SetDoubleClickTime(900));
    EXPECT_EQ(GetDoubleClickTime(), 900u);
    // Zero restores the 500 ms default, and 9000 is clamped down to 5000.
    EXPECT_TRUE(SetDoubleClickTime(0));
    EXPECT_EQ(GetDoubleClickTime(), 500u);
    EXPECT_TRUE(SetDoubleClickTime(9000));
    EXPECT_EQ(GetDoubleClickTime(), 5000u);
}

TEST_F(MouseSettingsTest, AChangeSentOnIsBroadcastToTheProgramsWindows)
{
    // These are statics so that the lambda captures nothing and can convert to a WNDPROC.
    static UINT received = 0;
    static WPARAM action = 0;
    WNDCLASSW windowClass{};
    windowClass.lpszClassName = L"SettingsListener";
    windowClass.lpfnWndProc = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_SETTINGCHANGE) {
            ++received;
            action = wParam;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    };
    ASSERT_TRUE(RegisterClassW(&windowClass));
    const HWND window = CreateWindowExW(0, L"SettingsListener", L"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    // Without SPIF_SENDCHANGE, no WM_SETTINGCHANGE is sent. The later call sends exactly one, with
    // the action as wParam.
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 5, nullptr, 0));
    EXPECT_EQ(received, 0u);
    EXPECT_TRUE(SystemParametersInfoW(SPI_SETWHEELSCROLLLINES, 6, nullptr, SPIF_SENDCHANGE));
    EXPECT_EQ(received, 1u);
    EXPECT_EQ(action, static_cast<WPARAM>(SPI_SETWHEELSCROLLLINES));
    // For this action the value travels in uiParam, so 6 is what gets stored.
    EXPECT_EQ(input().wheelLines(), 6u);
    DestroyWindow(window);
}

} // namespace
