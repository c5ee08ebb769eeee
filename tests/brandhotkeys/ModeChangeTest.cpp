// Display-mode changes asked for by the user interface: the monitor's scaling goes to the
// display whose mode changes, and the user confirms the new mode on the main thread, or the
// previous one comes back.
#include "BrandHotkeysFixture.h"

#include "support/WaitUntil.h"

#include <IDisplaySettings.h>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using test::BrandHotkeysTest;
using test::ConfirmationFake;

// (width, height, rate) of a mode.
using Mode = std::tuple<DWORD, DWORD, DWORD>;

class ModeChangeTest : public BrandHotkeysTest {
protected:
    ModeChangeTest()
    {
        start();
        settings = dynamic_cast<VMK::IDisplaySettings*>(product->getPlugin(VMK::kDisplaysPluginId));
        dell = currentDisplay();
        aoc = displayNamed(L"2270W");
        fakeDdc().setValue(static_cast<int>(dell), 0x86, 2);
        fakeDdc().setValue(static_cast<int>(aoc), 0x86, 1);
    }

    Mode modeOf(DWORD display)
    {
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        settings->getMode(display, mode);
        return {mode.dmPelsWidth, mode.dmPelsHeight, mode.dmDisplayFrequency};
    }
    // Asks for the change as the page does, and waits until the user was asked and the displays
    // plug-in has enumerated the result.
    void changeAndConfirm(DWORD display, int width, int height, int rate, int scaling, INT_PTR answer)
    {
        ConfirmationFake::answer(answer);
        const size_t asked = ConfirmationFake::shown().size();
        bool queued = false;
        onMainThread([&] { queued = manager().changeModeAsync(display, width, height, rate, scaling); });
        ASSERT_TRUE(queued);
        ASSERT_TRUE(test::waitUntil([&] { return ConfirmationFake::shown().size() > asked; }));
        drainMainThread();
        ASSERT_TRUE(test::waitUntil([&] { return !displayEvents.keys().empty(); }));
    }
    std::vector<test::VcpWrite> scalingWrites()
    {
        std::vector<test::VcpWrite> writes;
        for (const test::VcpWrite& write : fakeDdc().writes())
            if (write.code == 0x86)
                writes.push_back(write);
        return writes;
    }

    VMK::IDisplaySettings* settings = nullptr;
    DWORD dell = 0;
    DWORD aoc = 0;
};

TEST_F(ModeChangeTest, ScalingGoesToTheChangedDisplayAndAConfirmedModeStays)
{
    ASSERT_NE(aoc, 0u);
    ASSERT_NE(aoc, dell);
    const ULONGLONG askedAt = GetTickCount64();
    changeAndConfirm(aoc, 1280, 1024, 60, 3, 1);

    const std::vector<test::VcpWrite> writes = scalingWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].display, static_cast<int>(aoc));
    EXPECT_EQ(writes[0].value, 3);
    EXPECT_EQ(fakeDdc().value(static_cast<int>(dell), 0x86), 2);
    EXPECT_EQ(manager().lastScaling(), 1);
    EXPECT_EQ(modeOf(aoc), Mode(1280, 1024, 60));

    const test::ShownConfirmation shown = ConfirmationFake::shown().back();
    EXPECT_EQ(shown.page, L"dialog_confirm_change.html");
    EXPECT_FALSE(shown.style.caption);
    EXPECT_TRUE(shown.style.topmost);
    EXPECT_TRUE(shown.style.centred);
    // Unanswered, the confirmation gives up after 15 s of machine time.
    EXPECT_EQ(shown.style.timeLimitMs, 15000u);
    EXPECT_EQ(shown.threadId, GetWindowThreadProcessId(hidden.window(), nullptr));
    // The dialog opens a second after the new mode took effect.
    EXPECT_GE(shown.atMs - askedAt, 1000u);
}

TEST_F(ModeChangeTest, AnyAnswerButConfirmRestoresThePreviousMode)
{
    ASSERT_EQ(modeOf(aoc), Mode(1920, 1080, 60));
    changeAndConfirm(aoc, 1280, 1024, 75, 1, 2);
    // The restored mode makes the plug-in enumerate once more.
    ASSERT_TRUE(test::waitUntil([&] { return modeOf(aoc) == Mode(1920, 1080, 60); }));
    ASSERT_TRUE(test::waitUntil([&] { return displayEvents.keys().size() >= 2; }));
    // The monitor already scaled as asked: nothing was written.
    EXPECT_TRUE(scalingWrites().empty());
}

TEST_F(ModeChangeTest, TheResolutionHotkeySetByThePageStepsToTheNextSmallerModeAndAsks)
{
    constexpr UINT kCtrlAlt = MOD_CONTROL | MOD_ALT;
    ASSERT_EQ(modeOf(dell), Mode(3840, 2160, 60));
    bool registered = false;
    onMainThread([&] { registered = settings->registerHotkey(1, kCtrlAlt, 'R', L"Ctrl + Alt + R"); });
    ASSERT_TRUE(registered);

    // Switched off while the editor captures a combination: the press changes nothing.
    onMainThread([&] { settings->setHotkeysEnabled(false); });
    press(kCtrlAlt, 'R');
    EXPECT_EQ(modeOf(dell), Mode(3840, 2160, 60));
    onMainThread([&] { settings->setHotkeysEnabled(true); });
    // The plug-in takes one press per 150 ms of machine time.
    Sleep(200);

    ConfirmationFake::answer(1);
    const size_t asked = ConfirmationFake::shown().size();
    press(kCtrlAlt, 'R');
    ASSERT_TRUE(test::waitUntil([&] { return ConfirmationFake::shown().size() > asked; }));
    drainMainThread();
    EXPECT_EQ(std::get<0>(modeOf(dell)), 2560u);
    EXPECT_EQ(std::get<1>(modeOf(dell)), 1440u);
    EXPECT_EQ(ConfirmationFake::shown().back().page, L"dialog_confirm_change.html");
}

} // namespace
