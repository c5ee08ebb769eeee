// Preset changes made while another program holds the display's file without sharing, on the
// stepped clock: they wait in memory, reach the file within the retry interval of its release
// without another change, outlive an exit in a side file and a reload with their monitor away;
// and every save that does not reach the file is refused with its reason.
#include "PresetPluginFixture.h"

#include <gtest/gtest.h>

#include "support/WaitUntil.h"

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::DisplaysStandIn;
using test::fileExists;
using test::fileText;
using test::writeFileText;

constexpr int kHeldDell = 0x10001;
constexpr int kOtherAoc = 0x20001;
const std::wstring kHeldDellFile = L"DEL40EEJ42MC774133I";
constexpr uint64_t kRetryMs = 3000; // the most a release may wait for the change's write
constexpr uint64_t kLookMs = 5;     // the test looks at the disk every 5 ms of machine time

// The person's file, which another program holds.
const std::string kPersons = "<?xml version=\"1.0\"?><preset name=\"Game\"><pair><vcp value=\"16\"/>"
                             "<value value=\"5\"/></pair></preset>";
// It, with the preset the session saved while it was held.
const std::string kWithQuiet = "<?xml version=\"1.0\"?><preset name=\"Game\"><pair><vcp value=\"16\"/>"
                               "<value value=\"5\"/></pair></preset><preset name=\"Quiet\"><pair><vcp value=\"16\"/>"
                               "<value value=\"20\"/></pair></preset>";

std::list<VMK::DisplayInfo> dellAndAoc()
{
    return {DisplaysStandIn::record(kHeldDell, L"DEL40EE", L"J42MC774133I"),
            DisplaysStandIn::record(kOtherAoc, L"AOC2270", L"AHVAB12345")};
}

class PresetPutOffTest : public test::PresetPluginTest {
protected:
    PresetPutOffTest()
    {
        clock().setStepped(true);
        SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log"); // the tries are logged
    }
    ~PresetPutOffTest() override
    {
        if (held_ != INVALID_HANDLE_VALUE)
            CloseHandle(held_);
    }

    // Started with the person's file held without sharing, and "Quiet" saved meanwhile from the
    // monitor's brightness: the save waits for the file.
    void saveWhileHeld()
    {
        startWithTimers(dellAndAoc());
        file_ = presetFile(kHeldDellFile);
        ASSERT_TRUE(writeFileText(file_, kPersons));
        hold();
        reloadAll();
        ddc().setValue(kHeldDell, 0x10, 20);
        presets().save(kHeldDell, L"Quiet");
        drainJobs();
        ASSERT_EQ(events.fileOutcomes(), std::vector<std::wstring>{L"save refused: waiting"});
        ASSERT_TRUE(presets().isSaveWaiting(kHeldDell));
    }
    void hold()
    {
        held_ = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held_, INVALID_HANDLE_VALUE);
    }
    // The tries to read the held file so far, as the log tells them.
    size_t tries()
    {
        const auto lines = machine().debugOutput().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(file_ + L" still cannot be read") != std::wstring::npos;
        });
    }
    // Right after a try, the longest time to the next.
    void awaitATry()
    {
        const size_t before = tries();
        ASSERT_TRUE(test::waitUntil([&] { return tries() > before; }));
    }
    // The other program lets go; the machine time it did.
    uint64_t release()
    {
        CloseHandle(held_);
        held_ = INVALID_HANDLE_VALUE;
        return clock().nowMs();
    }
    // What the disk holds, past the holder's lock.
    std::string onDisk(const std::wstring& path)
    {
        const auto bytes = machine().component<sim::Disk>().readFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // Waits until the file holds `text`; the machine time it took from `since`.
    uint64_t msUntilFileHolds(const std::string& text, uint64_t since)
    {
        EXPECT_TRUE(test::waitUntil([&] { return onDisk(file_) == text; })) << onDisk(file_);
        return clock().nowMs() - since;
    }

    std::wstring file_;
    HANDLE held_ = INVALID_HANDLE_VALUE;
};

TEST_F(PresetPutOffTest, APresetSavedWhileTheFileIsHeldReachesItWithinTheRetryIntervalOfTheRelease)
{
    saveWhileHeld();
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    // Tried again and again while held, and never saved over it.
    const size_t triesAtTheSave = tries();
    Sleep(10 * kRetryMs);
    EXPECT_GE(tries(), triesAtTheSave + 9);
    EXPECT_EQ(onDisk(file_), kPersons);
    EXPECT_TRUE(presets().isSaveWaiting(kHeldDell));

    // Let go right after a try, with no change after it.
    awaitATry();
    const uint64_t released = release();
    EXPECT_LE(msUntilFileHolds(kWithQuiet, released), kRetryMs + kLookMs);
    drainJobs();
    EXPECT_FALSE(presets().isSaveWaiting(kHeldDell));
    const std::vector<std::wstring> keys = events.keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), VMK::PresetPlugin::kFileWaitingKey), 1);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), VMK::PresetPlugin::kFileWrittenKey), 1);

    stop();
    startWithTimers(dellAndAoc());
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Game"));
    EXPECT_EQ(fileText(file_), kWithQuiet);
}

// Held for the whole run: the exit keeps the change beside the file, and the next start makes it
// on the file as it reads then, and removes the side file.
TEST_F(PresetPutOffTest, AChangeStillWaitingAtExitIsMadeAtTheNextStartOnceTheFileIsFree)
{
    saveWhileHeld();
    stop();
    const std::wstring side = file_ + L".pending";
    EXPECT_TRUE(fileExists(side));
    EXPECT_EQ(onDisk(file_), kPersons);

    release();
    startWithTimers(dellAndAoc());
    EXPECT_EQ(fileText(file_), kWithQuiet);
    EXPECT_FALSE(fileExists(side));
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_FALSE(presets().isSaveWaiting(kHeldDell));
}

// Still held at the next start: the change from the side file is the session's, waits, and is
// written within the retry interval of the release.
TEST_F(PresetPutOffTest, AChangeFromTheSideFileWaitsForAFileStillHeldAtTheNextStart)
{
    saveWhileHeld();
    stop();
    startWithTimers(dellAndAoc());
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_TRUE(presets().isSaveWaiting(kHeldDell));
    EXPECT_EQ(onDisk(file_), kPersons);

    awaitATry();
    const uint64_t released = release();
    EXPECT_LE(msUntilFileHolds(kWithQuiet, released), kRetryMs + kLookMs);
    drainJobs();
    EXPECT_FALSE(fileExists(file_ + L".pending"));
}

// The monitor unplugged for one reload keeps the change that waits for its file: it is written
// once the file is free, and the monitor finds it when it comes back.
TEST_F(PresetPutOffTest, AMonitorAwayForAReloadKeepsThePresetThatWaitsForItsFile)
{
    saveWhileHeld();
    displays().setActive({DisplaysStandIn::record(kOtherAoc, L"AOC2270", L"AHVAB12345")});
    reloadAll();
    EXPECT_FALSE(presets().hasPreset(kHeldDell, L"Quiet"));

    awaitATry();
    const uint64_t released = release();
    EXPECT_LE(msUntilFileHolds(kWithQuiet, released), kRetryMs + kLookMs);

    displays().setActive(dellAndAoc());
    reloadAll();
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Game"));
}

// A save that does not reach the file is refused with its reason, the file and the list keep what
// they held, and a preset the monitor answered no value for is never written as an empty one.
TEST_F(PresetPutOffTest, ASaveThatDoesNotReachTheFileIsRefusedWithItsReason)
{
    startWithTimers(dellAndAoc());
    file_ = presetFile(kHeldDellFile);
    ASSERT_TRUE(writeFileText(file_, kPersons));
    reloadAll();
    sim::Disk& disk = machine().component<sim::Disk>();
    const struct {
        const char* cause;
        std::function<void()> make;
        std::function<void()> mend;
        const wchar_t* reason;
    } causes[] = {
        // First, while the monitor answers nothing.
        {"no value answered", [] {}, [] {}, L"no_values"},
        {"read-only file", [&] { ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY)); },
         [&] { ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL)); }, L"read_only"},
        {"full disk", [&] { disk.failWritesAfter(10); }, [&] { disk.failWritesAfter(std::nullopt); }, L"disk_full"},
    };
    for (const auto& cause : causes) {
        SCOPED_TRACE(cause.cause);
        const bool answers = std::wstring(cause.reason) != L"no_values";
        if (answers)
            ddc().setValue(kHeldDell, 0x10, 20);
        cause.make();
        const size_t before = events.fileOutcomes().size();
        presets().save(kHeldDell, L"Quiet");
        drainJobs();
        cause.mend();
        const std::vector<std::wstring> outcomes = events.fileOutcomes();
        ASSERT_EQ(outcomes.size(), before + 1);
        EXPECT_EQ(outcomes.back(), std::wstring(L"save refused: ") + cause.reason);
        EXPECT_FALSE(presets().hasPreset(kHeldDell, L"Quiet"));
        EXPECT_EQ(onDisk(file_), kPersons);
        EXPECT_FALSE(presets().isSaveWaiting(kHeldDell));
    }
    const std::vector<std::wstring> keys = events.keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), L"save_job_completed"), 0);
}

} // namespace
