// Preset changes made while another program holds the display's file without sharing, on the
// stepped clock: each is kept beside the file at once, reaches the file within the retry interval
// of its release without another change, and is made on the file as read at a later start however
// the run ended, deletions and a cleared default included; a monitor away keeps what waits for its
// file; and a change the file refuses is told with its reason and leaves the list as the file is.
#include "PresetPluginFixture.h"

#include <gtest/gtest.h>

#include "support/SecondProcess.h"
#include "support/WaitUntil.h"

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <signal.h>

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

const std::string kDeclaration = "<?xml version=\"1.0\"?>";

std::string presetText(const char* name, int code, int value)
{
    return std::string("<preset name=\"") + name + "\"><pair><vcp value=\"" + std::to_string(code) +
           "\"/><value value=\"" + std::to_string(value) + "\"/></pair></preset>";
}

std::string defaultText(const char* name)
{
    return std::string("<default_preset value=\"") + name + "\"/>";
}

// The person's file, which another program holds.
const std::string kPersons = kDeclaration + presetText("Game", 16, 5);
// It, with the preset the session saved while it was held.
const std::string kWithQuiet = kPersons + presetText("Quiet", 16, 20);
// The person's file with a default preset.
const std::string kPersonsDefault =
    kDeclaration + presetText("Game", 16, 5) + presetText("Night", 18, 20) + defaultText("Night");

std::list<VMK::DisplayInfo> dellAndAoc()
{
    return {DisplaysStandIn::record(kHeldDell, L"DEL40EE", L"J42MC774133I"),
            DisplaysStandIn::record(kOtherAoc, L"AOC2270", L"AHVAB12345")};
}

std::list<VMK::DisplayInfo> aocAlone()
{
    return {DisplaysStandIn::record(kOtherAoc, L"AOC2270", L"AHVAB12345")};
}

class PresetWaitingChangesTest : public test::PresetPluginTest {
protected:
    PresetWaitingChangesTest()
    {
        clock().setStepped(true);
        SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log"); // the tries are logged
    }
    ~PresetWaitingChangesTest() override { release(); }

    // Started with the person's file held without sharing, and "Quiet" saved meanwhile from the
    // monitor's brightness: the save waits for the file.
    void saveWhileHeld()
    {
        startOnThePersonsFile();
        hold();
        reloadAll();
        savePreset(L"Quiet", 20);
        ASSERT_EQ(events.fileOutcomes(), (std::vector<std::wstring>{L"file waiting", L"save refused: waiting"}));
        ASSERT_TRUE(presets().isSaveWaiting(kHeldDell));
    }
    // The product run on the person's file, read; with the timers that try a held file again
    // unless `timers` is false.
    void startOnThePersonsFile(bool timers = true)
    {
        if (timers)
            startWithTimers(dellAndAoc());
        else
            start(dellAndAoc());
        file_ = presetFile(kHeldDellFile);
        ASSERT_TRUE(writeFileText(file_, kPersons));
        reloadAll();
    }
    // The DELL's file named once by a run of the product, which then ends.
    void nameTheFile()
    {
        startWithTimers(dellAndAoc());
        file_ = presetFile(kHeldDellFile);
        stop();
    }
    void hold()
    {
        held_ = CreateFileW(file_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held_, INVALID_HANDLE_VALUE);
    }
    // The other program lets go; the machine time it did.
    uint64_t release()
    {
        if (held_ != INVALID_HANDLE_VALUE)
            CloseHandle(held_);
        held_ = INVALID_HANDLE_VALUE;
        return clock().nowMs();
    }

    // The person's changes as the Monitor page makes them: a save of the monitor's brightness, a
    // deletion with the write after it; and the default preset.
    void savePreset(const wchar_t* name, int brightness)
    {
        ddc().setValue(kHeldDell, 0x10, brightness);
        presets().save(kHeldDell, name);
        drainJobs();
    }
    void deletePreset(const wchar_t* name)
    {
        ASSERT_TRUE(presets().removePresets({name}, kHeldDell));
        presets().saveFile(kHeldDell);
        drainJobs();
    }
    void setDefault(const wchar_t* name)
    {
        ASSERT_TRUE(presets().setDefaultPreset(kHeldDell, name));
        drainJobs();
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
    std::wstring sideFile() const { return file_ + L".pending"; }
    size_t count(const std::wstring& outcome)
    {
        const std::vector<std::wstring> outcomes = events.fileOutcomes();
        return static_cast<size_t>(std::count(outcomes.begin(), outcomes.end(), outcome));
    }

    std::wstring file_;
    HANDLE held_ = INVALID_HANDLE_VALUE;
};

TEST_F(PresetWaitingChangesTest, APresetSavedWhileTheFileIsHeldReachesItWithinTheRetryIntervalOfTheRelease)
{
    saveWhileHeld();
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_TRUE(fileExists(sideFile())) << "kept beside the file at once";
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
    EXPECT_FALSE(fileExists(sideFile()));
    // Told once that it waits, and once that it was written.
    EXPECT_EQ(count(L"file waiting"), 1u);
    EXPECT_EQ(count(L"file written"), 1u);

    stop();
    startWithTimers(dellAndAoc());
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Game"));
    EXPECT_EQ(fileText(file_), kWithQuiet);
}

// Held for the whole run: the side file keeps the change, and the next start makes it on the
// file as it reads then, and removes the side file.
TEST_F(PresetWaitingChangesTest, AChangeStillWaitingAtExitIsMadeAtTheNextStartOnceTheFileIsFree)
{
    saveWhileHeld();
    stop();
    EXPECT_TRUE(fileExists(sideFile()));
    EXPECT_EQ(onDisk(file_), kPersons);

    release();
    startWithTimers(dellAndAoc());
    EXPECT_EQ(fileText(file_), kWithQuiet);
    EXPECT_FALSE(fileExists(sideFile()));
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_FALSE(presets().isSaveWaiting(kHeldDell));
}

// Still held at the next start: the change from the side file waits on, and is written within the
// retry interval of the release.
TEST_F(PresetWaitingChangesTest, AChangeFromTheSideFileWaitsForAFileStillHeldAtTheNextStart)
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
    EXPECT_FALSE(fileExists(sideFile()));
}

// The monitor unplugged for one reload keeps the change that waits for its file: it is written
// once the file is free, and the monitor finds it when it comes back.
TEST_F(PresetWaitingChangesTest, AMonitorAwayForAReloadKeepsThePresetThatWaitsForItsFile)
{
    saveWhileHeld();
    displays().setActive(aocAlone());
    reloadAll();
    EXPECT_FALSE(presets().hasPreset(kHeldDell, L"Quiet"));

    awaitATry();
    const uint64_t released = release();
    EXPECT_LE(msUntilFileHolds(kWithQuiet, released), kRetryMs + kLookMs);
    drainJobs();
    EXPECT_FALSE(fileExists(sideFile()));

    displays().setActive(dellAndAoc());
    reloadAll();
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Quiet"));
    EXPECT_TRUE(presets().hasPreset(kHeldDell, L"Game"));
}

// No timer tries the file here: the exit's own last write takes the change of the monitor away.
TEST_F(PresetWaitingChangesTest, APresetWaitingForAFileWhoseMonitorIsAwayAtExitIsWrittenByTheExit)
{
    startOnThePersonsFile(false);
    hold();
    savePreset(L"Quiet", 20);
    ASSERT_TRUE(presets().isSaveWaiting(kHeldDell));
    displays().setActive(aocAlone());
    reloadAll();
    release();
    stop();
    EXPECT_EQ(onDisk(file_), kWithQuiet);
    EXPECT_FALSE(fileExists(sideFile()));
}

// Away and still held at the exit: what waits for the file is kept beside it, and the first start
// that finds the monitor and the file free makes it there, once; a start between without the
// monitor leaves it as it is.
TEST_F(PresetWaitingChangesTest, APresetWaitingForAHeldFileWhoseMonitorIsAwayAtExitIsKeptForTheNextStart)
{
    startOnThePersonsFile();
    hold();
    savePreset(L"Quiet", 20);
    deletePreset(L"Game");
    ASSERT_TRUE(presets().isSaveWaiting(kHeldDell));
    displays().setActive(aocAlone());
    reloadAll();
    stop();
    EXPECT_EQ(onDisk(file_), kPersons);
    ASSERT_TRUE(fileExists(sideFile()));
    const std::string kept = onDisk(sideFile());
    release();

    startWithTimers(aocAlone());
    stop();
    EXPECT_EQ(onDisk(file_), kPersons);
    EXPECT_EQ(onDisk(sideFile()), kept);

    startWithTimers(dellAndAoc());
    EXPECT_EQ(onDisk(file_), kDeclaration + presetText("Quiet", 16, 20));
    EXPECT_FALSE(fileExists(sideFile()));
    std::list<std::wstring> names;
    presets().getUserPresetNames(kHeldDell, names);
    EXPECT_EQ(names, std::list<std::wstring>{L"Quiet"});
}

// The side file cannot be written either: the page hears that the change waits in memory only,
// and that it was written once the file and the disk take it.
TEST_F(PresetWaitingChangesTest, AChangeTheSideFileCannotKeepWaitsInMemoryAndSaysSo)
{
    startOnThePersonsFile();
    hold();
    sim::Disk& disk = machine().component<sim::Disk>();
    disk.failWritesAfter(0);
    savePreset(L"Quiet", 20);
    EXPECT_EQ(events.fileOutcomes(), (std::vector<std::wstring>{L"file waiting in memory", L"save refused: waiting"}));
    EXPECT_EQ(presets().fileAnswer(kHeldDell).outcome, VMK::SaveOutcome::WaitingInMemory);
    EXPECT_FALSE(fileExists(sideFile()));

    disk.failWritesAfter(std::nullopt);
    release();
    msUntilFileHolds(kWithQuiet, clock().nowMs());
    drainJobs();
    EXPECT_EQ(presets().fileAnswer(kHeldDell).outcome, VMK::SaveOutcome::Written);
    EXPECT_EQ(events.fileOutcomes().back(), L"file written");
}

// A change the file refuses is told with its reason, and the list goes back to what the file
// keeps: a saved preset goes, a deleted one comes back, imported ones go. A preset the monitor
// answered no value for is never written as an empty one.
TEST_F(PresetWaitingChangesTest, AChangeTheFileRefusesIsToldWhyAndTheListIsWhatTheFileKeeps)
{
    startOnThePersonsFile();

    // First, while the monitor answers nothing.
    presets().save(kHeldDell, L"Quiet");
    drainJobs();
    EXPECT_EQ(events.fileOutcomes(), std::vector<std::wstring>{L"save refused: no_values"});
    EXPECT_FALSE(presets().hasPreset(kHeldDell, L"Quiet"));

    const std::wstring imported = presetFile(L"import.xml");
    ASSERT_TRUE(writeFileText(imported, "<presets pnp=\"DEL40EE\">" + presetText("Imported", 16, 70) + "</presets>"));
    sim::Disk& disk = machine().component<sim::Disk>();
    const struct {
        const char* cause;
        std::function<void()> make;
        std::function<void()> mend;
        const wchar_t* reason;
    } causes[] = {
        {"read-only file", [&] { ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_READONLY)); },
         [&] { ASSERT_TRUE(SetFileAttributesW(file_.c_str(), FILE_ATTRIBUTE_NORMAL)); }, L"read_only"},
        {"full disk", [&] { disk.failWritesAfter(10); }, [&] { disk.failWritesAfter(std::nullopt); }, L"disk_full"},
    };
    const auto refused = [](const wchar_t* what, const wchar_t* reason) { return std::wstring(what) + reason; };
    const struct {
        const char* change;
        std::function<void()> make;
        std::function<std::vector<std::wstring>(const wchar_t* reason)> told;
        std::function<bool()> undone;
    } changes[] = {
        {"save", [&] { savePreset(L"Quiet", 20); },
         [&](const wchar_t* reason) {
             return std::vector<std::wstring>{refused(L"file refused: ", reason), refused(L"save refused: ", reason)};
         },
         [&] { return !presets().hasPreset(kHeldDell, L"Quiet"); }},
        {"delete", [&] { deletePreset(L"Game"); },
         [&](const wchar_t* reason) { return std::vector<std::wstring>{refused(L"file refused: ", reason)}; },
         [&] { return presets().hasPreset(kHeldDell, L"Game"); }},
        {"import",
         [&] {
             ASSERT_TRUE(presets().importFile(imported, kHeldDell));
             presets().saveFile(kHeldDell);
             drainJobs();
         },
         [&](const wchar_t* reason) {
             return std::vector<std::wstring>{L"presets imported, left out 0", refused(L"file refused: ", reason)};
         },
         [&] { return !presets().hasPreset(kHeldDell, L"Imported"); }},
    };
    for (const auto& cause : causes) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(change.change) + " with a " + cause.cause);
            const size_t before = events.fileOutcomes().size();
            cause.make();
            change.make();
            cause.mend();
            const std::vector<std::wstring> outcomes = events.fileOutcomes();
            EXPECT_EQ(std::vector<std::wstring>(outcomes.begin() + static_cast<std::ptrdiff_t>(before), outcomes.end()),
                      change.told(cause.reason));
            EXPECT_TRUE(change.undone());
            EXPECT_EQ(onDisk(file_), kPersons);
            EXPECT_FALSE(presets().isSaveWaiting(kHeldDell));
            EXPECT_FALSE(fileExists(sideFile()));
        }
    }
    const std::vector<std::wstring> keys = events.keys();
    EXPECT_EQ(std::count(keys.begin(), keys.end(), L"save_job_completed"), 0);

    // Once the file takes changes again, what it refused is not in them.
    deletePreset(L"Game");
    EXPECT_EQ(events.fileOutcomes().back(), L"file written");
    EXPECT_EQ(onDisk(file_), kDeclaration);
}

// The side file as the previous version kept it (the monitor's whole set of presets): made on the
// file at the first start, and gone once the file holds it.
TEST_F(PresetWaitingChangesTest, TheEarlierVersionsSideFileIsTakenOnce)
{
    nameTheFile();
    ASSERT_TRUE(writeFileText(file_, kPersons));
    ASSERT_TRUE(writeFileText(sideFile(), kDeclaration + presetText("Game", 16, 7) + presetText("Quiet", 16, 20) +
                                              defaultText("Quiet")));
    const std::string expected =
        kDeclaration + presetText("Game", 16, 7) + presetText("Quiet", 16, 20) + defaultText("Quiet");
    startWithTimers(dellAndAoc());
    EXPECT_EQ(fileText(file_), expected);
    EXPECT_FALSE(fileExists(sideFile()));
    EXPECT_FALSE(fileExists(sideFile() + L".bad"));
    stop();
    ASSERT_TRUE(writeFileText(file_, kPersons)); // changed by hand since: nothing of the side file comes back
    startWithTimers(dellAndAoc());
    EXPECT_EQ(fileText(file_), kPersons);
}

// What the person does while the file is held, and what the file holds afterwards: each change
// once, in order, deletions and a cleared default included.
struct PersonsChanges {
    const char* what;
    std::function<void()> make;
    std::string expected;            // the file
    std::list<std::wstring> names;   // the monitor's presets
    std::wstring defaultName;        // and its default preset
};

class PresetPersonsChangesTest : public PresetWaitingChangesTest {
protected:
    std::vector<PersonsChanges> personsChanges()
    {
        return {
            {"saved, then deleted", [this] { savePreset(L"Quiet", 20); deletePreset(L"Game"); },
             kDeclaration + presetText("Night", 18, 20) + presetText("Quiet", 16, 20) + defaultText("Night"),
             {L"Night", L"Quiet"}, L"Night"},
            {"deleted, then saved again", [this] { deletePreset(L"Game"); savePreset(L"Game", 20); },
             kDeclaration + presetText("Game", 16, 20) + presetText("Night", 18, 20) + defaultText("Night"),
             {L"Game", L"Night"}, L"Night"},
            {"default set, then cleared", [this] { setDefault(L"Game"); setDefault(L""); },
             kDeclaration + presetText("Game", 16, 5) + presetText("Night", 18, 20), {L"Game", L"Night"}, L""},
            {"default moved, its old preset deleted", [this] { setDefault(L"Game"); deletePreset(L"Night"); },
             kDeclaration + presetText("Game", 16, 5) + defaultText("Game"), {L"Game"}, L"Game"},
        };
    }
    // With the file held, every change waits: the file is as it was, the side file keeps them.
    void makeWhileHeld(const PersonsChanges& c)
    {
        hold();
        const size_t before = events.fileOutcomes().size();
        c.make();
        const std::vector<std::wstring> outcomes = events.fileOutcomes();
        for (size_t at = before; at < outcomes.size(); ++at)
            EXPECT_TRUE(outcomes[at] == L"file waiting" || outcomes[at] == L"save refused: waiting") << outcomes[at];
        EXPECT_GT(outcomes.size(), before);
        EXPECT_EQ(onDisk(file_), kPersonsDefault);
        EXPECT_TRUE(fileExists(sideFile()));
    }
    // The file holds exactly the person's changes made on what it held; its side file is done,
    // and a new run reads it so.
    void expectTheChangesOnce(const PersonsChanges& c)
    {
        EXPECT_EQ(onDisk(file_), c.expected);
        EXPECT_FALSE(fileExists(sideFile()));
        stop();
        startWithTimers(dellAndAoc());
        std::list<std::wstring> names;
        presets().getUserPresetNames(kHeldDell, names);
        EXPECT_EQ(names, c.names);
        std::wstring defaultName;
        presets().getDefaultPreset(kHeldDell, defaultName);
        EXPECT_EQ(defaultName, c.defaultName);
        EXPECT_EQ(onDisk(file_), c.expected);
        stop();
    }
    // Each case from the person's file as it was, no side file, no product running.
    template <class Run>
    void forEachCase(Run run)
    {
        nameTheFile();
        const std::vector<PersonsChanges> cases = personsChanges();
        for (size_t index = 0; index < cases.size(); ++index) {
            SCOPED_TRACE(cases[index].what);
            DeleteFileW(sideFile().c_str());
            ASSERT_TRUE(writeFileText(file_, kPersonsDefault));
            run(index, cases[index]);
            release();
        }
    }
};

TEST_F(PresetPersonsChangesTest, FreedDuringTheRunTheFileTakesThemFromTheRetry)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        startWithTimers(dellAndAoc());
        makeWhileHeld(c);
        release();
        EXPECT_TRUE(test::waitUntil([&] { return onDisk(file_) == c.expected && !fileExists(sideFile()); }))
            << onDisk(file_);
        drainJobs();
        expectTheChangesOnce(c);
    });
}

TEST_F(PresetPersonsChangesTest, StillHeldAtTheExitTheNextStartMakesThem)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        startWithTimers(dellAndAoc());
        makeWhileHeld(c);
        stop();
        EXPECT_EQ(onDisk(file_), kPersonsDefault);
        release();
        startWithTimers(dellAndAoc());
        expectTheChangesOnce(c);
    });
}

TEST_F(PresetPersonsChangesTest, KilledWhileHeldTheNextStartMakesThem)
{
    if (test::SecondProcess::role() == "killed") {
        // A run of its own on the test's machine, ended by SIGKILL (a crash, a forced log-off)
        // with the file still held: no exit write, no destructor.
        const std::vector<std::string> given = test::SecondProcess::arguments();
        test::SecondProcess::joinMachine();
        file_ = std::wstring(given.at(1).begin(), given.at(1).end());
        startWithTimers(dellAndAoc());
        makeWhileHeld(personsChanges().at(std::stoul(given.at(0))));
        if (!HasFailure())
            test::SecondProcess::report("kept");
        raise(SIGKILL);
    }
    forEachCase([&](size_t index, const PersonsChanges& c) {
        const auto outcome =
            test::SecondProcess::run("killed", {std::to_string(index), std::string(file_.begin(), file_.end())});
        ASSERT_EQ(outcome.report, "kept\n");
        EXPECT_EQ(outcome.exitCode, -1) << "ended by its signal, not by an exit";
        EXPECT_EQ(onDisk(file_), kPersonsDefault);
        startWithTimers(dellAndAoc());
        expectTheChangesOnce(c);
    });
}

// A run between with the monitor away loads nothing of its file: it leaves the side file as it is.
TEST_F(PresetPersonsChangesTest, ARunBetweenThatLoadsNothingOfTheFileLeavesThemForTheNext)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        startWithTimers(dellAndAoc());
        makeWhileHeld(c);
        stop();
        const std::string kept = onDisk(sideFile());
        release();
        startWithTimers(aocAlone());
        stop();
        EXPECT_EQ(onDisk(file_), kPersonsDefault);
        EXPECT_EQ(onDisk(sideFile()), kept);
        startWithTimers(dellAndAoc());
        expectTheChangesOnce(c);
    });
}

} // namespace
