// A custom layout saved while another program holds the monitor's settings file without
// sharing, through the program itself on the brand desk: it waits for the file, reaches it
// within the retry interval of the release with nothing more asked, and one the file never took
// in its run is kept beside it and made on it at the next start.
#include "support/BrandDesk.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/RunningInstance.h"
#include "support/WaitUntil.h"

#include <DPSettingsFile.h>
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

namespace {

using test::waitUntil;
using VMK::ZoneList;

const ZoneList kRows{{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}};
const ZoneList kColumns{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};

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

} // namespace
