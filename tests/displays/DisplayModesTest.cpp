// Display modes through the displays plug-in: the mode list grouped by resolution, refresh
// rates of the current resolution, mode changes that only count when Windows accepts them, and
// mode changes queued on the plug-in's thread.
#include "DisplaysProduct.h"

#include "support/WaitUntil.h"

#include <DisplaySettings.h>
#include <IDisplaySettings.h>

#include <gtest/gtest.h>

#include <list>
#include <utility>
#include <vector>

namespace {

using test::kDell;
using VMK::DisplaySetting;

// (width, height, rates) of each entry.
using ModeRow = std::pair<std::pair<DWORD, DWORD>, std::vector<int>>;

// Turns each entry into its size and a list of rates. getRefreshRates appends into a list that
// starts empty and sorts it, so each row's rates come out ascending.
std::vector<ModeRow> rowsOf(const std::list<DisplaySetting>& modes)
{
    std::vector<ModeRow> rows;
    for (const DisplaySetting& mode : modes) {
        std::list<int> rates;
        mode.getRefreshRates(rates);
        rows.push_back({{mode.width, mode.height}, std::vector<int>(rates.begin(), rates.end())});
    }
    return rows;
}

class DisplayModeListTest : public test::MachineTest {
protected:
    // Each mode token is WIDTHxHEIGHT[xDEPTH]@rates, with a comma-separated list of rates. The
    // "x16" tokens are the same sizes at a second colour depth.
    DisplayModeListTest()
        : MachineTest(1.0, R"(<machine name="modes"><displays>
  <adapter name="Test Adapter" sources="1">
    <monitor id="gamer" output="displayport" mode="1920x1080@144">
      <modes>1920x1080@144,60 1920x1080x16@60,144 1280x1024@75 1280x720@60 800x600@60,56 1280x720x16@50</modes>
    </monitor>
  </adapter>
</displays></machine>)")
    {
    }
};

TEST_F(DisplayModeListTest, OneEntryPerResolutionWithEveryRateAtAnyDepth)
{
    // Modes are merged across depths. 1920x1080 at 144,60 and at 16-bit 60,144 gives one entry
    // {60, 144} without duplicates. 1280x720 at 60 and at 16-bit 50 gives {50, 60}. Entries are
    // ordered by width, then height.
    const std::list<DisplaySetting> modes = VMK::DisplaySettings::readModes(L"\\\\.\\DISPLAY1");
    EXPECT_EQ(rowsOf(modes), (std::vector<ModeRow>{{{800, 600}, {56, 60}},
                                                   {{1280, 720}, {50, 60}},
                                                   {{1280, 1024}, {75}},
                                                   {{1920, 1080}, {60, 144}}}));
    // A device name with no adapter behind it gives an empty list, not an error.
    EXPECT_TRUE(VMK::DisplaySettings::readModes(L"\\\\.\\DISPLAY9").empty());
}

TEST(DisplaySettingTest, RatesAreAppendedAndTheListSorted)
{
    DisplaySetting setting(1920, 1080);
    setting.refreshRates = {144, 60};
    std::list<int> rates{100, 30};
    // getRefreshRates appends the setting's rates to what the list already holds, then sorts the
    // whole list: {100, 30} + {144, 60} gives {30, 60, 100, 144}.
    setting.getRefreshRates(rates);
    EXPECT_EQ(rates, (std::list<int>{30, 60, 100, 144}));
}

class DisplayModesTest : public test::DisplaysTest {
protected:
    void SetUp() override
    {
        // SetUp runs after DisplaysTest's constructor, which provides plugin. If the plug-in lacks
        // this interface, the ASSERT ends the test.
        settings = dynamic_cast<VMK::IDisplaySettings*>(plugin);
        ASSERT_NE(settings, nullptr);
    }

    DEVMODEW current(DWORD display)
    {
        DEVMODEW mode{};
        // For an unknown display the EXPECT fails and the zeroed mode is returned, so the caller's
        // checks fail too instead of reading garbage.
        EXPECT_TRUE(settings->getMode(display, mode));
        return mode;
    }

    VMK::IDisplaySettings* settings = nullptr;
};

TEST_F(DisplayModesTest, TheDisplaysModesAndTheRatesOfItsCurrentResolution)
{
    // The 1x1 entry is gone afterwards. For a known display, getModes replaces the list rather
    // than adding to it.
    std::list<DisplaySetting> modes{DisplaySetting(1, 1)};
    ASSERT_TRUE(settings->getModes(kDell, modes));
    EXPECT_EQ(rowsOf(modes), (std::vector<ModeRow>{{{1024, 768}, {60}},
                                                   {{1920, 1080}, {60}},
                                                   {{2560, 1440}, {60}},
                                                   {{3840, 2160}, {30, 60}}}));
    std::list<int> rates{45};
    // Unlike getModes, getRefreshRates merges: the current size's rates {30, 60} join the 45
    // already there, and the list is sorted.
    ASSERT_TRUE(settings->getRefreshRates(kDell, rates));
    EXPECT_EQ(rates, (std::list<int>{30, 45, 60}));

    // An unknown display leaves the list as it was.
    std::list<DisplaySetting> untouched{DisplaySetting(7, 7)};
    // For an unknown display, getModes still returns true and leaves the list untouched.
    // getRefreshRates and getMode return false.
    EXPECT_TRUE(settings->getModes(0x90009, untouched));
    EXPECT_EQ(untouched.size(), 1u);
    EXPECT_FALSE(settings->getRefreshRates(0x90009, rates));
    DEVMODEW mode{};
    EXPECT_FALSE(settings->getMode(0x90009, mode));
}

// The cases run in order on one monitor, each from the mode the one before left. After 30 Hz is
// refused, 3840x2160@30 stays. 2560x1440@30 applies the size at its only rate, 60. 1600x900 is
// refused, so 2560x1440@60 remains.
TEST_F(DisplayModesTest, OnlyAModeWindowsAcceptsCountsAsChanged)
{
    const struct {
        const char* what;
        DWORD width, height, rate;
        bool changed;
        DWORD shownWidth, shownHeight, shownRate;
    } cases[] = {
        {"another rate", 3840, 2160, 30, true, 3840, 2160, 30},
        {"a rate the monitor lacks", 3840, 2160, 75, false, 3840, 2160, 30},
        {"a size at a rate it lacks: the size alone", 2560, 1440, 30, true, 2560, 1440, 60},
        {"a size it lacks", 1600, 900, 60, false, 2560, 1440, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DEVMODEW mode{};
        // dmSize and dmFields tell the callee which of the DEVMODEW fields below to read.
        mode.dmSize = sizeof(mode);
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
        mode.dmPelsWidth = c.width;
        mode.dmPelsHeight = c.height;
        mode.dmDisplayFrequency = c.rate;
        EXPECT_EQ(settings->setMode(kDell, mode), c.changed);
        const DEVMODEW shown = current(kDell);
        EXPECT_EQ(shown.dmPelsWidth, c.shownWidth);
        EXPECT_EQ(shown.dmPelsHeight, c.shownHeight);
        EXPECT_EQ(shown.dmDisplayFrequency, c.shownRate);
    }
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    // An unknown display is refused even though the mode names no fields.
    EXPECT_FALSE(settings->setMode(0x90009, mode));
}

TEST_F(DisplayModesTest, AModeChangeIsQueuedAndTakesPlaceOnThePluginsThread)
{
    // The answer comes before the change: it is always false.
    EXPECT_FALSE(settings->changeMode(kDell, 1920, 1080, 60));
    // The change happens later on the plug-in's thread, so the width is polled for up to 5 s
    // rather than read at once.
    EXPECT_TRUE(test::waitUntil([&] { return current(kDell).dmPelsWidth == 1920; }, 5000));
    EXPECT_EQ(current(kDell).dmPelsHeight, 1080u);
}

} // namespace
