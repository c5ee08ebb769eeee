// A custom layout saved while another program holds the monitor's settings file without
// sharing, through the program itself on the brand desk: it waits for the file, reaches it
// within the retry interval of the release with nothing more asked, and one the file never took
// in its run is kept beside it and made on it at the next start, however that run ended: the
// file then holds exactly the person's changes, the erased sets included.
#include "support/BrandDesk.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/RunningInstance.h"
#include "support/SecondProcess.h"
#include "support/WaitUntil.h"

#include <DPSettingsFile.h>
#include <DesktopPartitonPlugin.h>
#include <IDesktopPartition.h>
#include <PartitionAccess.h>
#include <ProductAssembly.h>
#include <ProductBrandDisplays.h>
#include <UiServices.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <shlobj.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using test::waitUntil;
using VMK::ZoneList;

const ZoneList kRows{{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}};
const ZoneList kColumns{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
const ZoneList kThirds{{0, 0, 0.25f, 1}, {0.25f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}};

class WaitingLayoutThroughProgramTest : public test::MachineTest {
protected:
    WaitingLayoutThroughProgramTest() : MachineTest(1.0, test::brandDesk())
    {
        clock().setStepped(true);
        // The program's log, where each try of a held file shows.
        SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    }

    VMK::IDesktopPartition* startProgram()
    {
        instance_ = std::make_unique<test::RunningInstance>(L"startup_folder", &displays_, VMK::productBuilders());
        EXPECT_TRUE(instance_->waitUntilRunning());
        EXPECT_TRUE(waitUntil([] { return VMK::partitionInterface() != nullptr; }, 30000));
        return VMK::partitionInterface();
    }
    void exitProgram() { instance_.reset(); }

    // The first screen's file, found by the rows its second set was given in a first run.
    void firstRunKeepsRowsInSetOne()
    {
        VMK::IDesktopPartition* partition = startProgram();
        ASSERT_NE(partition, nullptr);
        ASSERT_TRUE(partition->setCustomZonesAt(1, kRows, 1));
        exitProgram();
        WCHAR appData[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData);
        const std::wstring folder = std::wstring(appData) + L"\\Vellmark\\Lumeric\\2.0\\DP\\Tavo\\";
        WIN32_FIND_DATAW found{};
        const HANDLE search = FindFirstFileW((folder + L"dp_setting_*.xml").c_str(), &found);
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        do {
            if (set(folder + found.cFileName, 1) == kRows)
                file = folder + found.cFileName;
        } while (FindNextFileW(search, &found));
        FindClose(search);
        ASSERT_FALSE(file.empty());
    }

    // The file's bytes, read past the program that holds it.
    std::string text(const std::wstring& path)
    {
        const auto bytes = machine().component<sim::Disk>().readFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    // The set as the file holds it.
    ZoneList set(const std::wstring& path, int index)
    {
        pugi::xml_document document;
        if (!document.load_string(text(path).c_str()))
            return {};
        return VMK::readCustomSet(document, index);
    }

    void hold() { held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); }
    void release()
    {
        CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }

    std::wstring file;
    HANDLE held = INVALID_HANDLE_VALUE;

private:
    VMK::ProductBrandDisplays displays_;
    std::unique_ptr<test::RunningInstance> instance_;
};

TEST_F(WaitingLayoutThroughProgramTest, HeldAtStartAndReleasedLaterTheLayoutReachesTheFileWithinThreeSeconds)
{
    firstRunKeepsRowsInSetOne();
    const std::string before = text(file);
    hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    VMK::IDesktopPartition* partition = startProgram();
    ASSERT_NE(partition, nullptr);
    EXPECT_FALSE(partition->setCustomZonesAt(1, kColumns, 0));
    ZoneList shown;
    ASSERT_TRUE(partition->getCustomZonesAt(1, shown, 0));
    EXPECT_EQ(shown, kColumns); // the session has it while the file does not
    EXPECT_TRUE(test::fileExists(file + L".pending"));

    // Let go just after a try found the file still held: the next try, one interval later, writes.
    const auto tries = [&] {
        const auto lines = machine().debugOutput().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(file + L" cannot be read") != std::wstring::npos;
        });
    };
    const auto triedBefore = tries();
    ASSERT_TRUE(waitUntil([&] { return tries() > triedBefore; }, 10000));
    EXPECT_EQ(text(file), before) << "held: nothing is written";
    release();
    const uint64_t releasedAt = clock().nowMs();
    ASSERT_TRUE(waitUntil([&] { return set(file, 0) == kColumns && !test::fileExists(file + L".pending"); }, 10000));
    // Three seconds, give or take one look of 5 ms at each end.
    EXPECT_NEAR(static_cast<double>(clock().nowMs() - releasedAt), 3000.0, 5.0);
    EXPECT_EQ(set(file, 1), kRows) << "the file's other sets stay";

    exitProgram();
    partition = startProgram();
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(partition->getCustomZonesAt(1, shown, 0));
    EXPECT_EQ(shown, kColumns);
    ASSERT_TRUE(partition->getCustomZonesAt(1, shown, 1));
    EXPECT_EQ(shown, kRows);
}

TEST_F(WaitingLayoutThroughProgramTest, HeldForTheWholeRunTheLayoutIsMadeAtTheNextStart)
{
    firstRunKeepsRowsInSetOne();
    const std::string before = text(file);
    hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    VMK::IDesktopPartition* partition = startProgram();
    ASSERT_NE(partition, nullptr);
    EXPECT_FALSE(partition->setCustomZonesAt(1, kColumns, 0));
    exitProgram();
    EXPECT_EQ(text(file), before);
    ASSERT_TRUE(test::fileExists(file + L".pending"));

    release();
    partition = startProgram();
    ASSERT_NE(partition, nullptr);
    EXPECT_EQ(set(file, 0), kColumns);
    EXPECT_EQ(set(file, 1), kRows);
    EXPECT_FALSE(test::fileExists(file + L".pending"));
    ZoneList shown;
    ASSERT_TRUE(partition->getCustomZonesAt(1, shown, 0));
    EXPECT_EQ(shown, kColumns);
}

// Still held at the next start: the change kept beside the file stands in the session and
// reaches the file once it is free.
TEST_F(WaitingLayoutThroughProgramTest, StillHeldAtTheNextStartTheKeptChangeWaitsOn)
{
    firstRunKeepsRowsInSetOne();
    hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    VMK::IDesktopPartition* partition = startProgram();
    ASSERT_NE(partition, nullptr);
    EXPECT_FALSE(partition->setCustomZonesAt(1, kColumns, 0));
    exitProgram();

    partition = startProgram();
    ASSERT_NE(partition, nullptr);
    ZoneList shown;
    ASSERT_TRUE(partition->getCustomZonesAt(1, shown, 0));
    EXPECT_EQ(shown, kColumns) << "not the template nor the older store";
    release();
    ASSERT_TRUE(waitUntil([&] { return set(file, 0) == kColumns && !test::fileExists(file + L".pending"); }, 10000));
    EXPECT_EQ(set(file, 1), kRows);
}

// What the person does to the first screen's sets while its file is held (set 1 holds the rows
// of the first run, set 0 the brand's quarters), and what the file then holds.
struct PersonsChanges {
    struct Change {
        bool erase; // all four sets erased; else `zones` become set `index`
        int index;
        ZoneList zones;
    };
    const char* what;
    std::vector<Change> changes;
    VMK::CustomSets expected;
};
const PersonsChanges kPersonsChanges[] = {
    {"set, then set again", {{false, 0, kColumns}, {false, 3, kThirds}, {false, 0, kThirds}}, {kThirds, kRows, {}, kThirds}},
    {"erased, then set", {{true, 0, {}}, {false, 0, kColumns}, {false, 2, kThirds}}, {kColumns, {}, kThirds, {}}},
};

class WaitingLayoutChangesTest : public WaitingLayoutThroughProgramTest {
protected:
    void SetUp() override
    {
        // A process that plays a run on the test's machine sets up nothing on its own.
        if (!test::SecondProcess::role().empty())
            return;
        firstRunKeepsRowsInSetOne();
        firstRun = text(file);
    }
    void TearDown() override
    {
        if (held != INVALID_HANDLE_VALUE)
            release();
    }

    // The person's changes, each waiting for the held file, which takes none of them; its side
    // file keeps them all.
    void makeChanges(const PersonsChanges& c)
    {
        auto* partition = dynamic_cast<VMK::DesktopPartitonPlugin*>(startProgram());
        ASSERT_NE(partition, nullptr);
        for (const PersonsChanges::Change& change : c.changes) {
            if (change.erase)
                EXPECT_TRUE(partition->removeMonitor(1).isWaiting());
            else
                EXPECT_FALSE(partition->setCustomZonesAt(1, change.zones, change.index));
        }
        EXPECT_EQ(text(file), firstRun);
        EXPECT_TRUE(test::fileExists(sideFile()));
    }
    VMK::CustomSets fileSets()
    {
        VMK::CustomSets sets;
        for (int index = 0; index < VMK::kCustomSets; ++index)
            sets[static_cast<size_t>(index)] = set(file, index);
        return sets;
    }
    // The file holds exactly the person's changes made on what it held, its side file is done,
    // and a new run finds them so, without making them again.
    void expectTheChangesOnce(const PersonsChanges& c)
    {
        EXPECT_EQ(fileSets(), c.expected);
        EXPECT_FALSE(test::fileExists(sideFile()));
        const std::string made = text(file);
        exitProgram();
        VMK::IDesktopPartition* partition = startProgram();
        ASSERT_NE(partition, nullptr);
        EXPECT_EQ(text(file), made);
        for (int index = 0; index < VMK::kCustomSets; ++index) {
            ZoneList shown;
            ASSERT_TRUE(partition->getCustomZonesAt(1, shown, index));
            if (!c.expected[static_cast<size_t>(index)].empty())
                EXPECT_EQ(shown, c.expected[static_cast<size_t>(index)]) << "set " << index;
        }
        exitProgram();
    }
    // Each case from the first run's file, no side file, no program running.
    template <class Run>
    void forEachCase(Run run)
    {
        for (size_t index = 0; index < std::size(kPersonsChanges); ++index) {
            SCOPED_TRACE(kPersonsChanges[index].what);
            DeleteFileW(sideFile().c_str());
            ASSERT_TRUE(test::writeFileText(file, firstRun));
            run(index, kPersonsChanges[index]);
            if (held != INVALID_HANDLE_VALUE)
                release();
            exitProgram();
        }
    }
    std::wstring sideFile() const { return file + L".pending"; }

    std::string firstRun; // the file as the first run left it
};

TEST_F(WaitingLayoutChangesTest, FreedDuringTheRunTheFileTakesThemFromTheRetry)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        hold();
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        makeChanges(c);
        release();
        EXPECT_TRUE(waitUntil([&] { return fileSets() == c.expected && !test::fileExists(sideFile()); }, 10000));
        expectTheChangesOnce(c);
    });
}

TEST_F(WaitingLayoutChangesTest, StillHeldAtTheExitTheNextStartMakesThem)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        hold();
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        makeChanges(c);
        exitProgram();
        EXPECT_EQ(text(file), firstRun);
        release();
        ASSERT_NE(startProgram(), nullptr);
        expectTheChangesOnce(c);
    });
}

TEST_F(WaitingLayoutChangesTest, KilledWhileHeldTheNextStartMakesThem)
{
    if (test::SecondProcess::role() == "killed") {
        // A run of its own on the test's machine, ended by SIGKILL with the file still held.
        const std::vector<std::string> given = test::SecondProcess::arguments();
        test::SecondProcess::joinMachine(false, test::brandDesk());
        clock().setStepped(true);
        file = std::wstring(given.at(1).begin(), given.at(1).end());
        firstRun = text(file);
        hold();
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        makeChanges(kPersonsChanges[std::stoul(given.at(0))]);
        test::SecondProcess::endKilled();
    }
    forEachCase([&](size_t index, const PersonsChanges& c) {
        ASSERT_TRUE(
            test::SecondProcess::runKilled("killed", {std::to_string(index), std::string(file.begin(), file.end())}));
        EXPECT_EQ(text(file), firstRun);
        ASSERT_NE(startProgram(), nullptr);
        expectTheChangesOnce(c);
    });
}

TEST_F(WaitingLayoutChangesTest, ARunBetweenThatReadsNothingLeavesThemForTheNext)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        hold();
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        makeChanges(c);
        exitProgram();
        // Still held all through the next run, in which the person changes nothing.
        ASSERT_NE(startProgram(), nullptr);
        exitProgram();
        EXPECT_EQ(text(file), firstRun);
        EXPECT_TRUE(test::fileExists(sideFile()));
        release();
        ASSERT_NE(startProgram(), nullptr);
        expectTheChangesOnce(c);
    });
}

} // namespace
