// Changes of the application list and of the filter of removed applications made while another
// program holds the file without sharing, on the stepped clock: each is kept beside the file at
// once, reaches the file within the retry interval of its release without another change, and is
// made on the file as read at a later start however the run ended (an exit, a kill), removals and
// a cleared filter included; a run between that reads nothing of the file leaves what waits.
#include "AppSyncPluginFixture.h"

#include "support/MachineFiles.h"
#include "support/SecondProcess.h"

#include <AppSyncNotices.h>
#include <AppText.h>
#include <DisplaysManager_Tavo.h>
#include <IStorage.h>
#include <Utf8Text.h>

#include <sim/Disk.h>

#include <pugixml.hpp>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace appsync_waiting {

using test::AppSyncPluginTest;

// How often the plug-in looks at a held file again, as the person was promised: "a few seconds".
constexpr uint64_t kRetryMs = 3000;
// The test looks at the disk every 5 ms of machine time.
constexpr uint64_t kLookMs = 5;

const std::string kPersonsList = "<?xml version=\"1.0\"?>\n<AppSync>\n"
                                 "<App>\n<AppID>\n<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                 "<description value=\"Racer\" />\n</AppID>\n<displayname value=\"Racer\" />\n"
                                 "<preset value=\"Racing\" />\n</App>\n"
                                 "<App>\n<AppID>\n<name value=\"c:\\tools\\view.exe\" />\n"
                                 "<description value=\"View\" />\n</AppID>\n<displayname value=\"View\" />\n"
                                 "<preset value=\"sRGB\" />\n</App>\n</AppSync>\n";
const std::string kPersonsFilter = "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n"
                                   "<AppID>\n<name value=\"c:\\windows\\notepad.exe\" />\n"
                                   "<description value=\"Notepad\" />\n<is_modern_app value=\"0\" />\n</AppID>\n"
                                   "</AppSyncFilter>\n";
const std::string kNotepad = "c:\\windows\\notepad.exe";
const std::string kPainter = "c:\\program files\\tintwell\\painter\\painter.exe";

enum class Held { List, Filter };

class WaitingChangesTest;

// What the person does while the file is held, and what the file holds afterwards: the list's
// applications as "name=colour mode", or the filter's programs, each once.
struct PersonsChanges {
    const char* what;
    Held file;
    std::function<void(WaitingChangesTest&)> make;
    std::vector<std::string> expected;
};

// The program's displays plug-in, telling of no current display while `hidden` is set.
class DisplaysAwayFromTheDesk : public VMK::DisplaysManager_Tavo {
public:
    using DisplaysManager_Tavo::DisplaysManager_Tavo;
    DWORD getCurrentDisplay() override { return hidden.load() ? 0 : DisplaysManager_Tavo::getCurrentDisplay(); }

    static inline std::atomic<bool> hidden{false};
};

class WaitingChangesTest : public AppSyncPluginTest {
protected:
    WaitingChangesTest() { clock().setStepped(true); }
    ~WaitingChangesTest() override { release(); }

    // The paths of both files, as the program names them.
    void namePaths()
    {
        start();
        std::wstring folder;
        dynamic_cast<VMK::IStorage&>(*product).getFolder(VMK::IStorage::kUserDataFolder, folder);
        filterFile = folder + L"\\appsync\\appsync_filter.xml";
        listFile = test::appSyncListFile();
        stop();
    }
    // The person's files as they were, nothing beside them, no program running.
    void personsFiles()
    {
        ASSERT_TRUE(test::writeFileText(listFile, kPersonsList));
        ASSERT_TRUE(test::writeFileText(filterFile, kPersonsFilter));
        for (const std::wstring& file : {listFile, filterFile}) {
            DeleteFileW(side(file).c_str());
            DeleteFileW((side(file) + L".bad").c_str());
        }
    }
    std::wstring fileOf(Held which) const { return which == Held::List ? listFile : filterFile; }
    static std::wstring side(const std::wstring& file) { return file + L".pending"; }
    void hold(Held which)
    {
        holder = CreateFileW(fileOf(which).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    }
    // The other program lets go; the machine time it did.
    uint64_t release()
    {
        if (holder != INVALID_HANDLE_VALUE)
            CloseHandle(holder);
        holder = INVALID_HANDLE_VALUE;
        return clock().nowMs();
    }
    std::string onDisk(const std::wstring& file) // past a holder's lock
    {
        const auto bytes = machine().component<sim::Disk>().readFile(file);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
    // The entries of the file, sorted: each application of the list as "name=colour mode", each
    // program of the filter by its name in lower case. A missing file has none.
    std::vector<std::string> entries(Held which)
    {
        std::vector<std::string> found;
        const std::string text = onDisk(fileOf(which));
        pugi::xml_document document;
        if (text != "<missing>" && !document.load_string(text.c_str()))
            return {"<not XML>"};
        if (which == Held::List) {
            for (const pugi::xml_node& app : document.child("AppSync").children("App"))
                found.push_back(std::string(app.child("displayname").attribute("value").value()) + "=" +
                                app.child("preset").attribute("value").value());
        } else {
            for (const pugi::xml_node& entry : document.child("AppSyncFilter").children("AppID"))
                found.push_back(VMK::toUtf8(VMK::LowerCaseCopy(VMK::fromUtf8(entry.child("name").attribute("value").value()))));
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    // The person's change, once the plug-in's thread has done it (a notice queued after it came)
    // and the page heard that it waits.
    void awaitTheWait(const std::function<void()>& change)
    {
        const size_t before = events.count(VMK::kSaveWaitingKey);
        change();
        const size_t notices = events.count(L"setting_changed");
        plugin->notifySettingChanged();
        ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > notices; }));
        EXPECT_GT(events.count(VMK::kSaveWaitingKey), before) << "the page hears that the change waits";
    }
    void addPainter()
    {
        awaitTheWait([&] { store(test::kPainterImage, L"Painter", L"FPS"); });
    }
    int idOf(const std::wstring& key, const std::wstring& name)
    {
        VMK::AppTuningRecord record;
        EXPECT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(key, name, L"", 0, 0), record)) << name;
        return record.id;
    }
    void removeListed(const std::wstring& key, const std::wstring& name)
    {
        const int id = idOf(key, name);
        awaitTheWait([&] { plugin->removeApp(id); });
    }
    // Painter listed (while the filter is held the list takes it), then removed.
    void removePainter()
    {
        store(test::kPainterImage, L"Painter", L"FPS");
        removeListed(VMK::LowerCaseCopy(test::kPainterImage), L"Painter");
    }
    void clearFilter()
    {
        awaitTheWait([&] { plugin->clearFilter(); });
    }

    static std::vector<PersonsChanges> personsChanges()
    {
        return {
            {"an application added with a colour mode", Held::List, [](WaitingChangesTest& t) { t.addPainter(); },
             {"Painter=FPS", "Racer=Racing", "View=sRGB"}},
            {"a listed application removed", Held::List,
             [](WaitingChangesTest& t) { t.removeListed(L"c:\\tools\\view.exe", L"View"); }, {"Racer=Racing"}},
            {"one added, another removed", Held::List,
             [](WaitingChangesTest& t) {
                 t.addPainter();
                 t.removeListed(L"c:\\games\\racer\\racer.exe", L"Racer");
             },
             {"Painter=FPS", "View=sRGB"}},
            {"an application removed from the list", Held::Filter, [](WaitingChangesTest& t) { t.removePainter(); },
             {kPainter, kNotepad}},
            {"the filter cleared", Held::Filter, [](WaitingChangesTest& t) { t.clearFilter(); }, {}},
            {"the filter cleared, then an application removed", Held::Filter,
             [](WaitingChangesTest& t) {
                 t.clearFilter();
                 t.removePainter();
             },
             {kPainter}},
        };
    }

    // With the file held, every change waits: the file is as it was, the side file keeps them
    // from the moment the page heard it.
    void makeWhileHeld(const PersonsChanges& c)
    {
        hold(c.file);
        c.make(*this);
        const std::wstring file = fileOf(c.file);
        EXPECT_EQ(onDisk(file), c.file == Held::List ? kPersonsList : kPersonsFilter);
        EXPECT_NE(onDisk(side(file)), "<missing>") << "kept beside the file at once";
    }
    // The file holds exactly the person's changes made on what it held, its side file is done,
    // and the program (this run and a new one) shows them.
    void expectTheChangesOnce(const PersonsChanges& c)
    {
        const std::wstring file = fileOf(c.file);
        EXPECT_EQ(entries(c.file), c.expected) << onDisk(file);
        EXPECT_EQ(onDisk(side(file)), "<missing>");
        EXPECT_EQ(onDisk(side(file) + L".bad"), "<missing>");
        stop();
        start();
        EXPECT_EQ(entries(c.file), c.expected) << onDisk(file);
        if (c.file == Held::List)
            EXPECT_EQ(plugin->getAppCount(), static_cast<int>(c.expected.size()));
        else
            EXPECT_EQ(plugin->getFilterCount(), static_cast<int>(c.expected.size()));
        stop();
    }
    // Each case from the person's files as they were, with no program running.
    template <class Run>
    void forEachCase(Run run)
    {
        namePaths();
        const std::vector<PersonsChanges> cases = personsChanges();
        for (size_t index = 0; index < cases.size(); ++index) {
            SCOPED_TRACE(cases[index].what);
            personsFiles();
            run(index, cases[index]);
            release();
            stop();
        }
    }

    std::wstring listFile;
    std::wstring filterFile;
    HANDLE holder = INVALID_HANDLE_VALUE;
};

TEST_F(WaitingChangesTest, FreedDuringTheRunTheRetryWritesThemWithoutAnotherChange)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        start();
        makeWhileHeld(c);
        // Tried again and again while held, the person's file is not saved over.
        Sleep(static_cast<DWORD>(2 * kRetryMs + 500));
        EXPECT_EQ(onDisk(fileOf(c.file)), c.file == Held::List ? kPersonsList : kPersonsFilter);

        const size_t written = events.count(VMK::kSaveWrittenKey);
        const uint64_t released = release();
        ASSERT_TRUE(test::waitUntil([&] { return entries(c.file) == c.expected; }, 2 * kRetryMs))
            << onDisk(fileOf(c.file));
        EXPECT_LE(clock().nowMs() - released, kRetryMs + kLookMs);
        EXPECT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveWrittenKey) > written; }))
            << "the page hears it saved";
        expectTheChangesOnce(c);
    });
}

TEST_F(WaitingChangesTest, StillHeldAtTheExitTheNextStartMakesThem)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        start();
        makeWhileHeld(c);
        stop();
        EXPECT_EQ(onDisk(fileOf(c.file)), c.file == Held::List ? kPersonsList : kPersonsFilter);
        release();
        start();
        expectTheChangesOnce(c);
    });
}

TEST_F(WaitingChangesTest, KilledWhileHeldTheNextStartMakesThem)
{
    if (test::SecondProcess::role() == "killed") {
        // A run of its own on the test's machine, ended by SIGKILL (a crash, a forced log-off,
        // a power cut) with the file still held: no exit write, no destructor.
        const std::vector<std::string> given = test::SecondProcess::arguments();
        test::SecondProcess::joinMachine(false, test::appSyncMachineDescription());
        clock().setStepped(true);
        listFile = test::appSyncListFile();
        filterFile = std::wstring(given.at(1).begin(), given.at(1).end());
        start();
        makeWhileHeld(personsChanges().at(std::stoul(given.at(0))));
        test::SecondProcess::endKilled();
    }
    forEachCase([&](size_t index, const PersonsChanges& c) {
        ASSERT_TRUE(test::SecondProcess::runKilled(
            "killed", {std::to_string(index), VMK::toUtf8(filterFile)}));
        EXPECT_EQ(onDisk(fileOf(c.file)), c.file == Held::List ? kPersonsList : kPersonsFilter);
        start();
        expectTheChangesOnce(c);
    });
}

// A run between that reads nothing of the held file (the list: no current display, a laptop away
// from its monitor; the filter: still held all through it) and changes nothing leaves what waits
// beside it as it is, for the run that can read the file.
TEST_F(WaitingChangesTest, ARunBetweenThatReadsNothingOfTheFileLeavesThemForTheNext)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        start();
        makeWhileHeld(c);
        stop();
        const std::wstring file = fileOf(c.file);
        const std::string kept = onDisk(side(file));
        if (c.file == Held::List) {
            release();
            test::ModeRecordingDdc::appKeyMonitors = false;
            DisplaysAwayFromTheDesk::hidden = true;
            displays = VMK::pluginBuilderOf<DisplaysAwayFromTheDesk>();
        }
        start();
        if (c.file == Held::List)
            EXPECT_EQ(plugin->getAppCount(), 0) << "no list loaded";
        stop();
        test::ModeRecordingDdc::appKeyMonitors = true;
        DisplaysAwayFromTheDesk::hidden = false;
        displays = nullptr;
        release();
        EXPECT_EQ(onDisk(file), c.file == Held::List ? kPersonsList : kPersonsFilter);
        EXPECT_EQ(onDisk(side(file)), kept);
        start();
        expectTheChangesOnce(c);
    });
}

// The side files the previous version left at its exit (the list's "AppSyncPending", the filter's
// entries removed after a clear) are taken once: made on the files at the first start, and gone.
TEST_F(WaitingChangesTest, TheEarlierVersionsSideFilesAreTakenOnce)
{
    namePaths();
    personsFiles();
    ASSERT_TRUE(test::writeFileText(side(listFile),
                                    "<?xml version=\"1.0\"?>\n<AppSyncPending>\n"
                                    "<App>\n<AppID>\n<name value=\"c:\\tools\\edit.exe\" />\n"
                                    "<description value=\"Edit\" />\n</AppID>\n<displayname value=\"Edit\" />\n"
                                    "<preset value=\"FPS\" />\n<context value=\"\" />\n</App>\n"
                                    "<App>\n<AppID>\n<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                    "<description value=\"Racer\" />\n</AppID>\n<displayname value=\"Racer\" />\n"
                                    "<preset value=\"Racing\" />\n<context value=\"\" />\n<removed value=\"1\" />\n"
                                    "</App>\n</AppSyncPending>\n"));
    ASSERT_TRUE(test::writeFileText(side(filterFile),
                                    "<?xml version=\"1.0\"?>\n<AppSyncFilter replaces=\"1\">\n"
                                    "<AppID>\n<name value=\"" + kPainter + "\" />\n"
                                    "<description value=\"Painter\" />\n<is_modern_app value=\"0\" />\n</AppID>\n"
                                    "</AppSyncFilter>\n"));
    start();
    EXPECT_EQ(entries(Held::List), (std::vector<std::string>{"Edit=FPS", "View=sRGB"})) << onDisk(listFile);
    EXPECT_EQ(entries(Held::Filter), std::vector<std::string>{kPainter}) << onDisk(filterFile);
    for (const std::wstring& file : {listFile, filterFile}) {
        EXPECT_EQ(onDisk(side(file)), "<missing>");
        EXPECT_EQ(onDisk(side(file) + L".bad"), "<missing>");
    }
    stop();
    // Written by hand since: nothing of the side files comes back.
    ASSERT_TRUE(test::writeFileText(listFile, kPersonsList));
    ASSERT_TRUE(test::writeFileText(filterFile, kPersonsFilter));
    start();
    EXPECT_EQ(entries(Held::List), (std::vector<std::string>{"Racer=Racing", "View=sRGB"}));
    EXPECT_EQ(entries(Held::Filter), std::vector<std::string>{kNotepad});
    EXPECT_EQ(plugin->getAppCount(), 2);
    EXPECT_EQ(plugin->getFilterCount(), 1);
}

} // namespace appsync_waiting
