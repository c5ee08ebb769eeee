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
    void expectTheChangesOnce(const PersonsChanges& c) { expectTheChangesOnce(c.file, c.expected); }
    void expectTheChangesOnce(Held which, const std::vector<std::string>& expected)
    {
        const std::wstring file = fileOf(which);
        EXPECT_EQ(entries(which), expected) << onDisk(file);
        EXPECT_EQ(onDisk(side(file)), "<missing>");
        EXPECT_EQ(onDisk(side(file) + L".bad"), "<missing>");
        stop();
        start();
        EXPECT_EQ(entries(which), expected) << onDisk(file);
        if (which == Held::List)
            EXPECT_EQ(plugin->getAppCount(), static_cast<int>(expected.size()));
        else
            EXPECT_EQ(plugin->getFilterCount(), static_cast<int>(expected.size()));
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



// The file another program held is freed but will not take the changes (read-only, as a copy
// another user left): what waited is refused, and so is a change made after. Both are still in
// view, kept beside the file at the exit, and written by the first start that can write it.
TEST_F(WaitingChangesTest, ChangesTheFileRefusesOnceFreedAreAllKeptForTheNextStart)
{
    struct Case {
        const char* what;
        Held file;
        std::function<void()> whileHeld;
        std::function<void()> afterwards;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the list: one added while held, another after the refusal", Held::List,
         [this] { addPainter(); },
         [this] { store(L"c:\\tools\\edit.exe", L"Edit", L"MOBA"); },
         {"Edit=MOBA", "Painter=FPS", "Racer=Racing", "View=sRGB"}},
        {"the filter: one removed while held, another after the refusal", Held::Filter,
         [this] { removePainter(); },
         [this] {
             store(L"c:\\tools\\edit.exe", L"Edit", L"MOBA");
             plugin->removeApp(idOf(L"c:\\tools\\edit.exe", L"Edit"));
         },
         {kPainter, "c:\\tools\\edit.exe", kNotepad}},
    };
    namePaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        personsFiles();
        const std::wstring file = fileOf(c.file);
        start();
        hold(c.file);
        c.whileHeld();
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        const size_t refused = events.count(VMK::kSaveRefusedKey);
        release();
        ASSERT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveRefusedKey) > refused; }, 2 * kRetryMs))
            << "the page hears that the file refuses what waited";
        const size_t refusedAgain = events.count(VMK::kSaveRefusedKey);
        c.afterwards();
        ASSERT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveRefusedKey) > refusedAgain; }));
        stop();
        EXPECT_EQ(onDisk(file), c.file == Held::List ? kPersonsList : kPersonsFilter);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
        start();
        expectTheChangesOnce(c.file, c.expected);
    }
}

// A change the file refused (read-only) is told as not saved and stays in view; once the file can
// be written again, the exit writes it to the file itself, with nothing left beside it.
TEST_F(WaitingChangesTest, AChangeTheFileRefusedReachesItAtTheExitOnceItCanBeWritten)
{
    struct Case {
        const char* what;
        Held file;
        std::function<void()> make;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"the list", Held::List, [this] { store(test::kPainterImage, L"Painter", L"FPS"); },
         {"Painter=FPS", "Racer=Racing", "View=sRGB"}},
        {"the filter", Held::Filter,
         [this] {
             store(test::kPainterImage, L"Painter", L"FPS");
             plugin->removeApp(idOf(VMK::LowerCaseCopy(test::kPainterImage), L"Painter"));
         },
         {kPainter, kNotepad}},
    };
    namePaths();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        personsFiles();
        const std::wstring file = fileOf(c.file);
        start();
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        const size_t refused = events.count(VMK::kSaveRefusedKey);
        c.make();
        ASSERT_TRUE(test::waitUntil([&] { return events.count(VMK::kSaveRefusedKey) > refused; }));
        EXPECT_EQ(onDisk(file), c.file == Held::List ? kPersonsList : kPersonsFilter);
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
        stop();
        EXPECT_EQ(entries(c.file), c.expected) << "written at the exit: " << onDisk(file);
        EXPECT_EQ(onDisk(side(file)), "<missing>");
    }
}

// Applications added while the list is held, across two runs, with the list edited by hand
// between them (the second run finds it held from its start): the list ends with what each hand
// put in it.
TEST_F(WaitingChangesTest, AListEditedByHandBetweenTwoHeldRunsKeepsBothHandsChanges)
{
    namePaths();
    personsFiles();
    start();
    hold(Held::List);
    addPainter();
    stop();
    release();
    std::string edited = kPersonsList;
    edited.insert(edited.find("</AppSync>"),
                  "<App>\n<AppID>\n<name value=\"c:\\tools\\edit.exe\" />\n<description value=\"Edit\" />\n</AppID>\n"
                  "<displayname value=\"Edit\" />\n<preset value=\"MOBA\" />\n</App>\n");
    ASSERT_TRUE(test::writeFileText(listFile, edited));
    hold(Held::List);
    start();
    awaitTheWait([&] { store(L"c:\\tools\\write.exe", L"Write", L"sRGB"); });
    stop();
    release();
    start();
    expectTheChangesOnce(Held::List, {"Edit=MOBA", "Painter=FPS", "Racer=Racing", "View=sRGB", "Write=sRGB"});
}

// The program's displays plug-in, with the current display chosen by the test.
class DisplayChosen : public VMK::DisplaysManager_Tavo {
public:
    using DisplaysManager_Tavo::DisplaysManager_Tavo;
    DWORD getCurrentDisplay() override { return current.load(); }

    static inline std::atomic<DWORD> current{test::kLeftDisplay};
};

// An application added with a colour mode on one display while the list is held, the program
// then killed, and the next start on the other display: the application is listed there, and the
// first display's action file holds the mode it was given there.
TEST_F(WaitingChangesTest, AnApplicationAddedOnOneDisplayKeepsItsModeThereAfterAStartOnTheOther)
{
    displays = VMK::pluginBuilderOf<DisplayChosen>();
    const auto contextOf = [&](DWORD display) {
        DisplayChosen::current = display;
        start();
        std::wstring context;
        EXPECT_TRUE(test::waitUntil([&] { return !(context = VMK::AppSyncStore::existing()->getContext()).empty(); }));
        stop();
        return context;
    };
    if (test::SecondProcess::role() == "killed on the left") {
        test::SecondProcess::joinMachine(false, test::appSyncMachineDescription());
        clock().setStepped(true);
        listFile = test::appSyncListFile();
        DisplayChosen::current = test::kLeftDisplay;
        start();
        ASSERT_TRUE(test::waitUntil([&] { return !VMK::AppSyncStore::existing()->getContext().empty(); }));
        hold(Held::List);
        addPainter();
        test::SecondProcess::endKilled();
    }
    namePaths();
    personsFiles();
    const std::wstring left = contextOf(test::kLeftDisplay);
    const std::wstring right = contextOf(test::kRightDisplay);
    ASSERT_NE(left, right);
    ASSERT_TRUE(test::SecondProcess::runKilled("killed on the left", {}));
    EXPECT_EQ(onDisk(listFile), kPersonsList);

    const std::wstring painter = VMK::LowerCaseCopy(test::kPainterImage);
    DisplayChosen::current = test::kRightDisplay;
    start();
    VMK::AppSyncStore* store = VMK::AppSyncStore::existing();
    ASSERT_TRUE(test::waitUntil([&] { return store->getContext() == right; }));
    EXPECT_EQ(entries(Held::List), (std::vector<std::string>{"Painter=FPS", "Racer=Racing", "View=sRGB"}));
    EXPECT_EQ(onDisk(side(listFile)), "<missing>");
    stop();
    DisplayChosen::current = test::kLeftDisplay;
    start();
    store = VMK::AppSyncStore::existing();
    ASSERT_TRUE(test::waitUntil([&] { return store->getContext() == left; }));
    std::wstring action;
    EXPECT_TRUE(store->lookupAction(left, painter, action));
    EXPECT_EQ(action, L"FPS");
}


// The filter held by another program at the start, with nothing waiting for it: once the other
// program lets go it is read within the retry interval, so that a refresh of the running
// programs leaves out the one the person removed before; the file is left as it was.
// The filter held at the start: which programs the person removed is not known, so a refresh
// adds none of the running programs (and the page is told why) until the file is free and read;
// then it adds the others and still leaves out what the filter holds.
TEST_F(WaitingChangesTest, AFilterHeldAtTheStartIsReadOnceFreeAndARefreshLeavesOutWhatItHolds)
{
    namePaths();
    personsFiles();
    const std::string removed = "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n"
                                "<AppID>\n<name value=\"" + kPainter + "\" />\n"
                                "<description value=\"Painter\" />\n<is_modern_app value=\"0\" />\n</AppID>\n"
                                "</AppSyncFilter>\n";
    ASSERT_TRUE(test::writeFileText(filterFile, removed));
    hold(Held::Filter);
    start();
    EXPECT_EQ(plugin->getFilterCount(), 0) << "not read while held";
    EXPECT_TRUE(plugin->isFilterHeld()) << "the page says why a refresh adds nothing";
    const VMK::AppID painter(test::kPainterImage, L"", L"", 0, 0);
    const VMK::AppID calculator(VMK::LowerCaseCopy(test::kCalculatorImage), L"Contoso Calculator", L"", 0, 0);
    VMK::AppTuningRecord record;
    const int listed = plugin->getAppCount();
    EXPECT_FALSE(plugin->refreshRunningApps());
    EXPECT_EQ(plugin->getAppCount(), listed) << "nothing added while the removals are unknown";
    EXPECT_FALSE(VMK::AppSyncStore::existing()->findRecord(painter, record)) << "the person removed it";
    EXPECT_FALSE(VMK::AppSyncStore::existing()->findRecord(calculator, record));

    const size_t notices = events.count(L"setting_changed");
    const uint64_t released = release();
    ASSERT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 1; }, 2 * kRetryMs));
    EXPECT_LE(clock().nowMs() - released, kRetryMs + kLookMs);
    EXPECT_FALSE(plugin->isFilterHeld());
    EXPECT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > notices; }))
        << "the page hears that the filter was read";
    EXPECT_TRUE(plugin->refreshRunningApps()) << "the other running programs are added now";
    EXPECT_TRUE(VMK::AppSyncStore::existing()->findRecord(calculator, record));
    EXPECT_FALSE(VMK::AppSyncStore::existing()->findRecord(painter, record)) << "the person removed it";
    EXPECT_EQ(entries(Held::Filter), std::vector<std::string>{kPainter});
    EXPECT_EQ(onDisk(side(filterFile)), "<missing>");
    EXPECT_EQ(events.count(VMK::kSaveWaitingKey), 0u) << "nothing the person changed waits";
}

} // namespace appsync_waiting
