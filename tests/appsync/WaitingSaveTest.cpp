// A change of the application list or of the filter of removed applications made while another
// program holds the file without sharing: it waits in memory, is written within the retry
// interval once the file is free (no further change needed), and, when the file stays held
// until the exit, is kept beside the file and made at the next start. Machine time is stepped,
// so the interval is measured on the machine's clock whatever the host's load.
#include "AppSyncPluginFixture.h"

#include "support/MachineFiles.h"

#include <AppSyncNotices.h>
#include <IStorage.h>

#include <sim/Disk.h>

namespace {

using test::AppSyncPluginTest;

// How often the plug-in looks at a held file again, as the person was promised: "a few seconds".
constexpr uint64_t kRetryMs = 3000;
// The test looks at the disk every 5 ms of machine time.
constexpr uint64_t kLookMs = 5;

const std::string kPersonsList = "<?xml version=\"1.0\"?>\n<AppSync>\n"
                                 "<App>\n<AppID>\n<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                 "<description value=\"Racer\" />\n</AppID>\n<displayname value=\"Racer\" />\n"
                                 "<preset value=\"Racing\" />\n</App>\n</AppSync>\n";
const std::string kPersonsFilter = "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n"
                                   "<AppID>\n<name value=\"c:\\windows\\notepad.exe\" />\n"
                                   "<description value=\"Notepad\" />\n<is_modern_app value=\"0\" />\n</AppID>\n"
                                   "</AppSyncFilter>\n";

enum class Held { List, Filter };

class WaitingSaveTest : public AppSyncPluginTest, public ::testing::WithParamInterface<Held> {
protected:
    WaitingSaveTest() { clock().setStepped(true); }
    ~WaitingSaveTest() override
    {
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
    }

    // The person's files in place, the held one held without sharing, the program started.
    void startWithFileHeld()
    {
        start();
        std::wstring folder;
        dynamic_cast<VMK::IStorage&>(*product).getFolder(VMK::IStorage::kUserDataFolder, folder);
        filterFile = folder + L"\\appsync\\appsync_filter.xml";
        listFile = test::appSyncListFile();
        stop();
        ASSERT_TRUE(test::writeFileText(listFile, kPersonsList));
        ASSERT_TRUE(test::writeFileText(filterFile, kPersonsFilter));
        heldFile = GetParam() == Held::List ? listFile : filterFile;
        holder = CreateFileW(heldFile.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
        start();
    }
    // The person's change to the held file: Painter listed with an action (the list), or
    // listed and then removed (the filter).
    void change()
    {
        const int id = store(test::kPainterImage, L"Painter", L"Racing");
        VMK::AppTuningRecord painter;
        ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), painter));
        chosenAction = VMK::RecordText(painter.action);
        if (GetParam() == Held::Filter) {
            plugin->removeApp(id);
            ASSERT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 1; }));
        }
        ASSERT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveWaitingKey) > 0; }))
            << "the page hears that the change waits";
    }
    void release()
    {
        CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
    }
    std::string onDisk(const std::wstring& file) // past a holder's lock
    {
        const auto bytes = machine().component<sim::Disk>().readFile(file);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
    bool holdsChange()
    {
        const std::string text = onDisk(heldFile);
        return text.find("painter.exe") != std::string::npos &&
               (GetParam() == Held::Filter || text.find("\"" + toUtf8(chosenAction) + "\"") != std::string::npos);
    }
    static std::string toUtf8(const std::wstring& text) { return std::string(text.begin(), text.end()); }
    // After a restart: the person's own entries and the change, in the file and in the program.
    void expectChangeKeptWithPersons()
    {
        EXPECT_TRUE(holdsChange()) << onDisk(heldFile);
        EXPECT_NE(onDisk(listFile).find("racer.exe"), std::string::npos) << onDisk(listFile);
        EXPECT_NE(onDisk(filterFile).find("notepad.exe"), std::string::npos) << onDisk(filterFile);
        EXPECT_EQ(onDisk(heldFile + L".pending"), "<missing>");
        VMK::AppTuningRecord painter;
        const bool listed =
            VMK::AppSyncStore::existing()->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), painter);
        if (GetParam() == Held::List) {
            ASSERT_TRUE(listed);
            EXPECT_EQ(VMK::RecordText(painter.action), chosenAction);
        } else {
            EXPECT_FALSE(listed);
            EXPECT_EQ(plugin->getFilterCount(), 2);
        }
    }

    std::wstring listFile;
    std::wstring filterFile;
    std::wstring heldFile;
    HANDLE holder = INVALID_HANDLE_VALUE;
    std::wstring chosenAction;
};

TEST_P(WaitingSaveTest, ReleasedDuringTheRunTheChangeIsWrittenWithinTheRetryIntervalWithoutAnotherChange)
{
    startWithFileHeld();
    change();
    // Tried again and again while held, the person's file is not saved over.
    Sleep(static_cast<DWORD>(2 * kRetryMs + 500));
    EXPECT_FALSE(holdsChange());
    EXPECT_EQ(onDisk(heldFile), GetParam() == Held::List ? kPersonsList : kPersonsFilter);

    release();
    const uint64_t released = clock().nowMs();
    ASSERT_TRUE(test::waitUntil([&] { return holdsChange(); }, 2 * kRetryMs)) << onDisk(heldFile);
    EXPECT_LE(clock().nowMs() - released, kRetryMs + kLookMs);
    EXPECT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveWrittenKey) > 0; })) << "the page hears it saved";

    stop();
    start();
    expectChangeKeptWithPersons();
}

TEST_P(WaitingSaveTest, HeldUntilTheExitTheChangeIsKeptBesideTheFileAndMadeAtTheNextStart)
{
    startWithFileHeld();
    change();
    stop();
    EXPECT_EQ(onDisk(heldFile), GetParam() == Held::List ? kPersonsList : kPersonsFilter);
    EXPECT_NE(onDisk(heldFile + L".pending").find("painter.exe"), std::string::npos) << "kept for the next start";

    release();
    start();
    expectChangeKeptWithPersons();
}

// Still held at the next start: the kept change stays in view and waits, and is written once
// the file is free.
TEST_P(WaitingSaveTest, HeldAgainAtTheNextStartTheKeptChangeWaitsForTheFile)
{
    startWithFileHeld();
    change();
    stop();
    start();
    if (GetParam() == Held::List) {
        VMK::AppTuningRecord painter;
        EXPECT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), painter));
    } else {
        EXPECT_EQ(plugin->getFilterCount(), 1);
    }
    EXPECT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveWaitingKey) > 0; }));
    release();
    const uint64_t released = clock().nowMs();
    ASSERT_TRUE(test::waitUntil([&] { return holdsChange(); }, 2 * kRetryMs)) << onDisk(heldFile);
    EXPECT_LE(clock().nowMs() - released, kRetryMs + kLookMs);
    stop();
    start();
    expectChangeKeptWithPersons();
}

// A clear of the filter while its file is held until the exit: the next start must not bring back
// what the file held before the clear, nor drop a removal made after it.
class ClearedFilterTest : public WaitingSaveTest {};

TEST_P(ClearedFilterTest, AClearWaitingAtTheExitIsMadeAtTheNextStart)
{
    startWithFileHeld();
    plugin->clearFilter();
    ASSERT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 0; }));
    const int id = store(test::kPainterImage, L"Painter", L"Racing");
    plugin->removeApp(id);
    ASSERT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 1; }));
    stop();
    EXPECT_EQ(onDisk(filterFile), kPersonsFilter) << "the held file is not saved over";

    release();
    start();
    EXPECT_EQ(plugin->getFilterCount(), 1);
    const std::string text = onDisk(filterFile);
    EXPECT_EQ(text.find("notepad.exe"), std::string::npos) << text;
    EXPECT_NE(text.find("painter.exe"), std::string::npos) << text;
    EXPECT_EQ(onDisk(filterFile + L".pending"), "<missing>");
}

INSTANTIATE_TEST_SUITE_P(HeldFile, ClearedFilterTest, ::testing::Values(Held::Filter),
                         [](const ::testing::TestParamInfo<Held>&) { return "Filter"; });

INSTANTIATE_TEST_SUITE_P(HeldFile, WaitingSaveTest, ::testing::Values(Held::List, Held::Filter),
                         [](const ::testing::TestParamInfo<Held>& info) {
                             return info.param == Held::List ? "ApplicationList" : "Filter";
                         });

} // namespace
