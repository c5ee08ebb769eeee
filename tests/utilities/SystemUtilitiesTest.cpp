// The system utilities: the pages' scale against Windows' mouse settings, and the Magnifier and
// On-Screen Keyboard started, ended and closed.
#include "support/BusProduct.h"
#include "support/MachineTest.h"

#include <SystemUitilitesPlugin.h>

#include <sim/Desktop.h>
#include <sim/Disk.h>
#include <sim/InputSettings.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace test {
namespace {

// processesOf compares image paths exactly with these System32 paths.
constexpr const wchar_t* kMagnifier = L"C:\\Windows\\System32\\Magnify.exe";
constexpr const wchar_t* kKeyboard = L"C:\\Windows\\System32\\osk.exe";

// Each test gets a plug-in over a BusProduct, built and init'd in the constructor, on a fast
// machine clock.
class SystemUtilities : public MachineTest {
protected:
    SystemUtilities() : MachineTest(kFast)
    {
        plugin_ = std::make_unique<VMK::SystemUitilitesPlugin>(&product_);
        plugin_->init();
    }

    VMK::ISystemUtilities& utilities() { return *plugin_; }
    // Destroys the plug-in; ShutDownClosesBothProgramsWhoeverStartedThem shows this closes the
    // Magnifier and the keyboard.
    void shutDown() { plugin_.reset(); }
    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }
    sim::InputSettings& input() { return machine().component<sim::InputSettings>(); }
    // A program another program (or the user) started.
    uint32_t startedElsewhere(const wchar_t* path) { return *desktop().launchProgramFile(path); }
    bool runs(uint32_t processId) { return desktop().process(processId).has_value(); }
    size_t processesOf(const wchar_t* path)
    {
        size_t count = 0;
        for (const sim::Desktop::Process& process : desktop().processes())
            count += process.imagePath == path;
        return count;
    }

private:
    // Declared before plugin_, so it is built before the plug-in that takes its address and
    // destroyed after it.
    BusProduct product_;
    std::unique_ptr<VMK::SystemUitilitesPlugin> plugin_;
};

TEST_F(SystemUtilities, WheelLinesFollowTheScaleAtLeastOneLine)
{
    // Values are held to 1 - 100 lines. Out-of-range ones still succeed: -5 gives 1 and 200 gives
    // 100.
    const std::pair<int, uint32_t> cases[] = {{0, 1}, {1, 1}, {3, 3}, {100, 100}, {-5, 1}, {200, 100}};
    for (const auto& [value, lines] : cases) {
        EXPECT_TRUE(utilities().setWheelLines(value));
        EXPECT_EQ(input().wheelLines(), lines) << value;
    }
    int value = 0;
    // Read back as Windows holds it, unscaled.
    input().setWheelLines(7);
    EXPECT_TRUE(utilities().getWheelLines(&value));
    EXPECT_EQ(value, 7);
}

TEST_F(SystemUtilities, DoubleClickTimeRunsFrom5000MsDownTo500)
{
    // Milliseconds = 5000 - 45 x value, with the value held to 0 - 100: 1 gives 4955, 50 gives
    // 2750, 120 gives 500.
    const std::pair<int, uint32_t> cases[] = {{0, 5000}, {1, 4955}, {50, 2750}, {100, 500}, {120, 500}, {-5, 5000}};
    for (const auto& [value, milliseconds] : cases) {
        EXPECT_TRUE(utilities().setDoubleClickSpeed(value));
        EXPECT_EQ(input().doubleClickMs(), milliseconds) << value;
    }
    // Reading inverts it: (5000 - 2750) / 45 = 50. 200 ms, under the 500 floor, still reads as
    // 100.
    const std::pair<uint32_t, int> reads[] = {{500, 100}, {5000, 0}, {2750, 50}, {200, 100}};
    for (const auto& [milliseconds, expected] : reads) {
        input().setDoubleClickMs(milliseconds);
        int value = -1;
        EXPECT_TRUE(utilities().getDoubleClickSpeed(&value));
        EXPECT_EQ(value, expected) << milliseconds;
    }
}

TEST_F(SystemUtilities, MouseSpeedIsAFifthOfTheScaleAndWindowsRefusesBelowOne)
{
    // 47 / 5 truncates to 9, which reads back as 9 x 5 = 45.
    EXPECT_TRUE(utilities().setMouseSpeed(47));
    EXPECT_EQ(input().mouseSpeed(), 9u);
    int value = 0;
    EXPECT_TRUE(utilities().getMouseSpeed(&value));
    EXPECT_EQ(value, 45);

    // 3 / 5 is 0, below Windows' least speed of 1. The call fails and the speed stays 9. 200 is
    // capped at 20.
    EXPECT_FALSE(utilities().setMouseSpeed(3));
    EXPECT_EQ(input().mouseSpeed(), 9u);
    EXPECT_FALSE(utilities().setMouseSpeed(-5));
    EXPECT_TRUE(utilities().setMouseSpeed(200));
    EXPECT_EQ(input().mouseSpeed(), 20u);
    EXPECT_TRUE(utilities().setMouseSpeed(5));
    EXPECT_EQ(input().mouseSpeed(), 1u);
}

TEST_F(SystemUtilities, TheMagnifierStartsFromTheRealSystemFolderAndEveryOneEnds)
{
    bool running = true;
    EXPECT_TRUE(utilities().isMagnifierRunning(&running));
    EXPECT_FALSE(running);
    // The 32-bit program reaches Windows' own System32 through "Sysnative".
    EXPECT_TRUE(utilities().setMagnifier(true));
    EXPECT_EQ(processesOf(kMagnifier), 1u);
    EXPECT_TRUE(utilities().isMagnifierRunning(&running));
    EXPECT_TRUE(running);

    const uint32_t other = startedElsewhere(kMagnifier);
    const uint32_t editor = desktop().startProcess(L"C:\\Program Files\\Editor\\editor.exe");
    // Turning it off ends every Magnifier, including one started elsewhere, but leaves unrelated
    // programs running.
    EXPECT_TRUE(utilities().setMagnifier(false));
    EXPECT_EQ(processesOf(kMagnifier), 0u);
    EXPECT_FALSE(runs(other));
    EXPECT_TRUE(runs(editor));
    EXPECT_TRUE(utilities().isMagnifierRunning(&running));
    EXPECT_FALSE(running);
}

TEST_F(SystemUtilities, KeyboardOffClosesOnlyTheOneStartedHere)
{
    const uint32_t users = startedElsewhere(kKeyboard);
    EXPECT_TRUE(utilities().setOnScreenKeyboard(true));
    ASSERT_EQ(processesOf(kKeyboard), 2u);
    // Off closes only the keyboard this plug-in launched; the user's keyboard keeps running.
    EXPECT_TRUE(utilities().setOnScreenKeyboard(false));
    EXPECT_EQ(processesOf(kKeyboard), 1u);
    EXPECT_TRUE(runs(users));
    // Off again: the one launched here is gone, nothing else is touched.
    EXPECT_TRUE(utilities().setOnScreenKeyboard(false));
    EXPECT_TRUE(runs(users));
}

TEST_F(SystemUtilities, AHungKeyboardIsNotClosed)
{
    EXPECT_TRUE(utilities().setOnScreenKeyboard(true));
    ASSERT_EQ(processesOf(kKeyboard), 1u);
    uint32_t keyboard = 0;
    for (const sim::Desktop::Process& process : desktop().processes())
        keyboard = process.imagePath == kKeyboard ? process.id : keyboard;
    desktop().setHung(keyboard, true);
    // The call still succeeds and the hung keyboard keeps running.
    EXPECT_TRUE(utilities().setOnScreenKeyboard(false));
    EXPECT_TRUE(runs(keyboard));
}

TEST_F(SystemUtilities, WithoutTheKeyboardsFileItDoesNotStart)
{
    // Deletes the keyboard's file on the simulated disk's host folder, so starting it must fail.
    const auto file = machine().component<sim::Disk>().hostPath(kKeyboard);
    ASSERT_TRUE(file && std::filesystem::remove(*file));
    EXPECT_FALSE(utilities().setOnScreenKeyboard(true));
    EXPECT_EQ(processesOf(kKeyboard), 0u);
    bool running = true;
    EXPECT_TRUE(utilities().isOnScreenKeyboardRunning(&running));
    EXPECT_FALSE(running);
}

TEST_F(SystemUtilities, ShutDownClosesBothProgramsWhoeverStartedThem)
{
    const uint32_t magnifier = startedElsewhere(kMagnifier);
    EXPECT_TRUE(utilities().setOnScreenKeyboard(true));
    bool running = false;
    EXPECT_TRUE(utilities().isOnScreenKeyboardRunning(&running));
    EXPECT_TRUE(running);
    shutDown();
    EXPECT_FALSE(runs(magnifier));
    EXPECT_EQ(processesOf(kKeyboard), 0u);
}

// After init the plug-in reports kPluginStarting, not a later state.
TEST_F(SystemUtilities, ItStaysStarting)
{
    VMK::IPlugin* plugin = dynamic_cast<VMK::IPlugin*>(&utilities());
    ASSERT_NE(plugin, nullptr);
    EXPECT_EQ(plugin->getState(), VMK::kPluginStarting);
}

} // namespace
} // namespace test
