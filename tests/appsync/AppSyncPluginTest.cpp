// The application-sync plug-in in the program's product on the application-sync machine: its
// own DDC/CI stand-in records the colour modes written, the real displays plug-in says which
// display a window covers.
#include "AppSyncPluginFixture.h"

#include "support/CallJob.h"
#include "support/MachineFiles.h"
#include "support/XmlParserMemory.h"

#include <AppSyncNotices.h>
#include <DisplaysManager_Tavo.h>
#include <IStorage.h>
#include <IVMKThread.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>
#include <sim/Registry.h>

#include <tuple>

namespace {

using test::AppSyncPluginTest;
using test::kLeftDisplay;
using test::kMiddleDisplay;
using test::kRightDisplay;

TEST_F(AppSyncPluginTest, TheForegroundApplicationsModeIsWrittenOnTheDisplayItCovers)
{
    start();
    store(test::kPainterImage, L"Painter", L"Racing");
    inFront(window(L"PainterFrame", L"sketch.png - Painter"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(ddc->writes(), (std::vector<std::pair<int, int>>{{kLeftDisplay, 17}}));
}

// A monitor still being enumerated cannot say yet whether it takes the mode: the application in
// front is served once it can, without another foreground change.
TEST_F(AppSyncPluginTest, TheApplicationInFrontWhileItsMonitorIsEnumeratedGetsItsModeOnceItIsDecided)
{
    start();
    store(test::kPainterImage, L"Painter", L"Racing");
    test::ModeRecordingDdc::enumerating = true;
    inFront(window(L"PainterFrame", L"sketch.png - Painter"));
    Sleep(3000);
    EXPECT_TRUE(ddc->writes().empty());
    test::ModeRecordingDdc::enumerating = false;
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(ddc->writes(), (std::vector<std::pair<int, int>>{{kLeftDisplay, 17}}));
}

// Each case ends with a change that writes: the plug-in's jobs run in order, so a write the
// case should not have made would come first.
TEST_F(AppSyncPluginTest, EitherSwitchOffAppliesNothing)
{
    start();
    const int painter = store(test::kPainterImage, L"Painter", L"Racing");
    EXPECT_FALSE(plugin->setEnabled(false));
    EXPECT_EQ(events.count(L"on_off"), 1u);
    inFront(window(L"PainterFrame", L"sketch.png - Painter"));
    EXPECT_TRUE(plugin->setEnabled(true));
    ASSERT_TRUE(VMK::AppSyncStore::existing()->setEnabled(0));
    inFront(window(L"PainterFrame", L"photo.png - Painter"));

    ASSERT_TRUE(VMK::AppSyncStore::existing()->setEnabled(1));
    plugin->setAppAction(painter, L"FPS", 0);
    inFront(window(L"PainterFrame", L"sketch.png - Painter"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(ddc->writes(), (std::vector<std::pair<int, int>>{{kLeftDisplay, 19}}));
}

// The brand's plug-in, which lets a test wait for the polls it has queued.
class PollWatchedPlugin : public VMK::AppSyncPlugin_TAVO {
public:
    using AppSyncPlugin_TAVO::AppSyncPlugin_TAVO;

    // A poll reads the foreground window when it runs, not when it was queued: true once the
    // plug-in's thread has run every job queued before this call, in the order they came.
    bool ranQueuedJobs()
    {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        postJob(std::make_shared<test::CallJob>([ran] { *ran = true; }), VMK::IVMKThread::kPostPriorityQueued);
        return test::waitUntil([ran] { return ran->load(); });
    }
};

TEST_F(AppSyncPluginTest, NoActionNoChangeAndHiddenOrEmptyWindowsApplyNothing)
{
    start(VMK::pluginBuilderOf<PollWatchedPlugin>());
    auto* watched = dynamic_cast<PollWatchedPlugin*>(plugin);
    plugin->addApp(L"Painter", test::kPainterImage);
    const HWND sketch = window(L"PainterFrame", L"sketch.png - Painter");
    inFront(sketch);
    inFront(window(L"ViewerFrame", L"Viewer - One")); // not stored

    const int painter = store(test::kPainterImage, L"Painter", L"Racing");
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(sketch));
    desktop().minimize(handle);
    inFront(sketch);
    // Restored, the window would be a stored application in front: its poll must look first.
    ASSERT_TRUE(watched->ranQueuedJobs());

    desktop().restore(handle);
    // A window of no size covers no display.
    inFront(addWindow(test::kPainterImage, L"PainterFrame", L"empty - Painter", {300, 300, 300, 300}));

    // Another mode, so that a write one of the cases above should not have made shows.
    plugin->setAppAction(painter, L"FPS", 0);
    inFront(window(L"PainterFrame", L"photo.png - Painter"));
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(ddc->writes(), (std::vector<std::pair<int, int>>{{kLeftDisplay, 19}}));
}

TEST_F(AppSyncPluginTest, TheDesktopRestoresOnlyWithRestoreOn)
{
    start();
    store(test::kPainterImage, L"Painter", L"FPS");
    inFront(window(L"Progman"));
    ASSERT_TRUE(plugin->setRestoreEnabled(true));
    inFront(window(L"WorkerW"));
    ASSERT_TRUE(waitForWrites(4));
    // The desktop action (the default "Racing") once on each application-key monitor.
    EXPECT_EQ(ddc->writes(), (std::vector<std::pair<int, int>>{{kLeftDisplay, 17}, {kMiddleDisplay, 17},
                                                               {kRightDisplay, 17}, {test::kMirrorDisplay, 17}}));
    inFront(window(L"PainterFrame", L"photo.png - Painter"));
    ASSERT_TRUE(waitForWrites(5));
    EXPECT_EQ(ddc->writes().back(), std::make_pair(static_cast<int>(kLeftDisplay), 19));
}

// The settings the plug-in refused to change, each as (setting, value, error).
class RefusalLog : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (auto* refused = dynamic_cast<VMK::SettingRefusedArgs*>(args)) {
            std::lock_guard lock(mutex_);
            refusals_.emplace_back(refused->setting, refused->value, refused->error);
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::tuple<std::wstring, std::wstring, DWORD>> refusals()
    {
        std::lock_guard lock(mutex_);
        return refusals_;
    }

private:
    std::mutex mutex_;
    std::vector<std::tuple<std::wstring, std::wstring, DWORD>> refusals_;
};

// With the settings refusing every change, the switches and the desktop's colour mode stay as
// they were (the next start would read them so) and the plug-in says which and why; once the
// settings take changes, the same changes are made.
TEST_F(AppSyncPluginTest, SwitchesTheSettingsRefuseStayAsTheyWereAndSayWhy)
{
    start();
    RefusalLog log;
    product->addListener(VMK::kDataEventKind, VMK::kAppSyncPluginId, &log);
    std::wstring action;
    plugin->getRestoreAction(action, 0);
    ASSERT_TRUE(plugin->isEnabled());
    ASSERT_FALSE(plugin->isRestoreEnabled());

    sim::Registry& registry = machine().component<sim::Registry>();
    registry.refuseChanges(true);
    EXPECT_TRUE(plugin->setEnabled(false));
    EXPECT_FALSE(plugin->setRestoreEnabled(true));
    EXPECT_FALSE(plugin->setRestoreAction(0, L"FPS"));
    std::wstring kept;
    plugin->getRestoreAction(kept, 0);
    EXPECT_EQ(kept, action);
    EXPECT_EQ(events.count(L"on_off"), 0u);
    const std::vector<std::tuple<std::wstring, std::wstring, DWORD>> told = {
        {L"enable_appsync", L"0", ERROR_CANTWRITE}, {L"en_restore", L"1", ERROR_CANTWRITE},
        {L"desktop_action", L"FPS", ERROR_CANTWRITE}};
    EXPECT_EQ(log.refusals(), told);

    registry.refuseChanges(false);
    EXPECT_FALSE(plugin->setEnabled(false));
    EXPECT_TRUE(plugin->setRestoreEnabled(true));
    EXPECT_TRUE(plugin->setRestoreAction(0, L"FPS"));
    EXPECT_EQ(events.count(L"on_off"), 1u);
    EXPECT_EQ(log.refusals(), told);
    product->removeListener(VMK::kDataEventKind, VMK::kAppSyncPluginId, &log);
}

TEST_F(AppSyncPluginTest, AddingAndRemovingTellThePage)
{
    start();
    EXPECT_TRUE(plugin->addApp(L"Painter", test::kPainterImage));
    EXPECT_FALSE(plugin->addApp(L"Painter", test::kPainterImage)) << "stored already";
    EXPECT_EQ(plugin->getAppCount(), 1);
    const size_t before = events.count(L"setting_changed");
    plugin->removeApp(999999);
    EXPECT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > before; }));
    EXPECT_EQ(plugin->getAppCount(), 1) << "an unknown id changes nothing else";
}

// A change of the current display reloads the list, whose file holds Painter before Calculator;
// the page still holds the ids it was given before (Calculator's the first): a removal by such
// an id removes the application it was given to.
TEST_F(AppSyncPluginTest, AnIdGivenBeforeADisplayChangeStillNamesItsApplication)
{
    start();
    const std::wstring calculatorKey =
        L"c:\\program files\\windowsapps\\contoso.calculator_1.2.3.0_x64__8wekyb3d8bbwe\\calculator.exe";
    ASSERT_TRUE(plugin->addApp(L"Contoso Calculator", calculatorKey));
    ASSERT_TRUE(plugin->addApp(L"Painter", test::kPainterImage));
    VMK::AppSyncStore* store = VMK::AppSyncStore::existing();
    VMK::AppTuningRecord calculator;
    VMK::AppTuningRecord painter;
    ASSERT_TRUE(store->findRecord(VMK::AppID(calculatorKey, L"Contoso Calculator", L"", 0, 0), calculator));
    ASSERT_TRUE(store->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), painter));
    ASSERT_EQ(std::make_pair(calculator.id, painter.id), std::make_pair(1, 2));

    auto* displays = dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    const std::wstring before = store->getContext();
    displays->setCurrentDisplay(displays->getCurrentDisplay() == kRightDisplay ? kLeftDisplay : kRightDisplay);
    // The store's lock covers the switch, its save and its load: the new context is read once
    // the list was reloaded.
    ASSERT_TRUE(test::waitUntil([&] { return store->getContext() != before; })) << "reloaded for the other display";
    ASSERT_NE(test::fileText(test::appSyncListFile()).find("\"Painter\""), std::string::npos);
    EXPECT_LT(test::fileText(test::appSyncListFile()).find("\"Painter\""),
              test::fileText(test::appSyncListFile()).find("\"Contoso Calculator\""))
        << "the file's order is not the order the ids were given in";

    plugin->removeApp(calculator.id);
    ASSERT_TRUE(test::waitUntil([&] { return plugin->getAppCount() == 1; }));
    VMK::AppTuningRecord left;
    EXPECT_FALSE(store->findRecord(VMK::AppID(calculatorKey, L"Contoso Calculator", L"", 0, 0), left));
    ASSERT_TRUE(store->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), left));
    EXPECT_EQ(left.id, painter.id);
    EXPECT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 1; }));
    EXPECT_EQ(test::fileText(test::appSyncListFile()).find("Contoso Calculator"), std::string::npos);
}

TEST_F(AppSyncPluginTest, ARemovedApplicationStaysOutOfTheListUntilTheFilterIsCleared)
{
    start();
    const VMK::AppID painterId(test::kPainterImage, L"", L"", 0, 0);
    EXPECT_TRUE(plugin->refreshRunningApps());
    VMK::AppTuningRecord painter;
    ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(painterId, painter));
    plugin->removeApp(painter.id);
    ASSERT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 1; }));
    EXPECT_FALSE(plugin->refreshRunningApps()) << "nothing new";
    EXPECT_FALSE(VMK::AppSyncStore::existing()->findRecord(painterId, painter));

    stop();
    start();
    EXPECT_EQ(plugin->getFilterCount(), 1) << "kept across a restart";
    EXPECT_FALSE(plugin->refreshRunningApps());
    plugin->clearFilter();
    ASSERT_TRUE(test::waitUntil([&] { return !plugin->isFilterOn(); }));
    EXPECT_TRUE(plugin->refreshRunningApps());
    EXPECT_TRUE(VMK::AppSyncStore::existing()->findRecord(painterId, painter));
}

// A removal the list's file cannot keep (the file read-only, as a copy another user left) is
// refused, so that it does not come back at the next start after it was shown done: the
// application stays listed and in the file, and is not remembered as removed; the list is told
// all the same. Once the file can be written the removal holds.
TEST_F(AppSyncPluginTest, ARemovalItsListsFileCannotKeepLeavesTheApplicationListed)
{
    start();
    const int painter = store(test::kPainterImage, L"Painter", L"Racing");
    const std::wstring list = test::appSyncListFile();
    const auto listsPainter = [&] { return test::fileText(list).find("\"Painter\"") != std::string::npos; };
    ASSERT_TRUE(test::waitUntil(listsPainter)) << test::fileText(list);
    ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_READONLY));
    const size_t told = events.count(L"setting_changed");
    plugin->removeApp(painter);
    ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > told; }));
    EXPECT_EQ(plugin->getAppCount(), 1);
    EXPECT_TRUE(listsPainter());
    EXPECT_EQ(plugin->getFilterCount(), 0);

    ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_NORMAL));
    plugin->removeApp(painter);
    ASSERT_TRUE(test::waitUntil([&] { return plugin->getAppCount() == 0; }));
    EXPECT_FALSE(listsPainter()) << test::fileText(list);
    EXPECT_TRUE(test::waitUntil([&] { return plugin->getFilterCount() == 1; }));
}

// The list file refuses the write before the reload that a change of the current display makes:
// the application added meanwhile stays listed after the reload, and the next save that can
// write the file writes it.
TEST_F(AppSyncPluginTest, AnApplicationTheListCouldNotBeWrittenWithOutlivesADisplayChange)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    start();
    store(L"c:\\games\\racer\\racer.exe", L"Racer", L"Racing");
    const std::wstring list = test::appSyncListFile();
    const auto lists = [&](const char* name) { return test::fileText(list).find(name) != std::string::npos; };
    ASSERT_TRUE(test::waitUntil([&] { return lists("\"Racer\""); })) << test::fileText(list);
    ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_READONLY));
    store(test::kPainterImage, L"Painter", L"Racing");
    ASSERT_EQ(plugin->getAppCount(), 2);

    VMK::AppSyncStore* store = VMK::AppSyncStore::existing();
    auto* displays = dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    const std::wstring before = store->getContext();
    displays->setCurrentDisplay(displays->getCurrentDisplay() == kRightDisplay ? kLeftDisplay : kRightDisplay);
    ASSERT_TRUE(test::waitUntil([&] { return store->getContext() != before; })) << "reloaded for the other display";
    EXPECT_EQ(plugin->getAppCount(), 2);
    VMK::AppTuningRecord painter;
    EXPECT_TRUE(store->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), painter));
    EXPECT_FALSE(lists("\"Painter\""));
    const auto lines = machine().debugOutput().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.find(list + L" could not be written") != std::wstring::npos;
    })) << "the log says that the changes wait in memory";

    ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(store->save());
    EXPECT_TRUE(lists("\"Painter\"")) << test::fileText(list);
    EXPECT_TRUE(lists("\"Racer\"")) << test::fileText(list);
}

// An action chosen on one display while the list cannot be written (read-only, or held by another
// program) stays that display's: the reload a change of display makes keeps the other display's
// own action for the application, and once the list can be written each display's action file
// holds its own.
class ActionWhileListRefusedTest : public AppSyncPluginTest {
protected:
    void chooseWhileRefused(bool held)
    {
        start();
        VMK::AppSyncStore* store = VMK::AppSyncStore::existing();
        auto* displays = dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
        ASSERT_NE(displays, nullptr);
        const DWORD first = displays->getCurrentDisplay();
        const DWORD second = first == kRightDisplay ? kLeftDisplay : kRightDisplay;
        const auto show = [&](DWORD display) {
            const std::wstring before = store->getContext();
            displays->setCurrentDisplay(display);
            return test::waitUntil([&] { return store->getContext() != before; });
        };
        const std::wstring key = L"c:\\games\\racer\\racer.exe";
        this->store(key, L"Racer", L"Racing");
        const std::wstring firstContext = store->getContext();
        ASSERT_TRUE(show(second));
        const std::wstring secondContext = store->getContext();
        this->store(key, L"Racer", L"FPS");
        ASSERT_TRUE(show(first));

        const std::wstring list = test::appSyncListFile();
        HANDLE holder = INVALID_HANDLE_VALUE;
        if (held)
            holder = CreateFileW(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        else
            ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_READONLY));
        ASSERT_TRUE(!held || holder != INVALID_HANDLE_VALUE);
        this->store(key, L"Racer", L"MOBA");
        ASSERT_TRUE(show(second));
        std::wstring action;
        EXPECT_TRUE(store->lookupAction(secondContext, key, action));
        EXPECT_EQ(action, L"FPS");

        if (held)
            CloseHandle(holder);
        else
            ASSERT_TRUE(SetFileAttributesW(list.c_str(), FILE_ATTRIBUTE_NORMAL));
        ASSERT_TRUE(store->save());
        // Each display's actions as its file holds them, read again as the display is shown.
        for (const auto& [display, context, wanted] : {std::tuple{first, firstContext, L"MOBA"},
                                                       std::tuple{second, secondContext, L"FPS"}}) {
            ASSERT_TRUE(show(display));
            action.clear();
            EXPECT_TRUE(store->lookupAction(context, key, action));
            EXPECT_EQ(action, wanted);
        }
    }
};

TEST_F(ActionWhileListRefusedTest, ReadOnly)
{
    chooseWhileRefused(false);
}

TEST_F(ActionWhileListRefusedTest, HeldByAnotherProgram)
{
    chooseWhileRefused(true);
}

// Both lists held by another program at the start: neither is saved over while it cannot be read.
// Once each can be, it is read again, and what the person had is kept with the changes made since.
TEST_F(AppSyncPluginTest, ListsHeldAtTheStartKeepWhatThePersonHadAndTakeTheChangesMadeSince)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    start();
    std::wstring folder;
    dynamic_cast<VMK::IStorage&>(*product).getFolder(VMK::IStorage::kUserDataFolder, folder);
    const std::wstring filter = folder + L"\\appsync\\appsync_filter.xml";
    const std::wstring list = test::appSyncListFile();
    stop();
    const std::string persons = "<?xml version=\"1.0\"?>\n<AppSync>\n"
                                "<App>\n<AppID>\n<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                "<description value=\"Racer\" />\n</AppID>\n<displayname value=\"Racer\" />\n"
                                "<preset value=\"Racing\" />\n</App>\n"
                                "<App>\n<AppID>\n<name value=\"c:\\tools\\view.exe\" />\n"
                                "<description value=\"View\" />\n</AppID>\n<displayname value=\"View\" />\n"
                                "<preset value=\"Racing\" />\n</App>\n</AppSync>\n";
    const std::string removed = "<?xml version=\"1.0\"?>\n<AppSyncFilter>\n"
                                "<AppID>\n<name value=\"c:\\windows\\notepad.exe\" />\n"
                                "<description value=\"Notepad\" />\n<is_modern_app value=\"0\" />\n</AppID>\n"
                                "</AppSyncFilter>\n";
    ASSERT_TRUE(test::writeFileText(list, persons));
    ASSERT_TRUE(test::writeFileText(filter, removed));
    const auto onDisk = [&](const std::wstring& file) { // past a holder's lock
        const auto bytes = machine().component<sim::Disk>().readFile(file);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    };
    const auto logged = [&](const std::wstring& file) {
        const auto lines = machine().debugOutput().lines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(file + L" still cannot be read") != std::wstring::npos;
        });
    };
    const HANDLE heldList = CreateFileW(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    const HANDLE heldFilter = CreateFileW(filter.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(heldList, INVALID_HANDLE_VALUE);
    ASSERT_NE(heldFilter, INVALID_HANDLE_VALUE);
    start();
    EXPECT_EQ(plugin->getFilterCount(), 0);

    store(test::kPainterImage, L"Painter", L"Racing");
    ASSERT_TRUE(test::waitUntil([&] { return logged(list); }));
    EXPECT_EQ(onDisk(list), persons);

    CloseHandle(heldList);
    size_t told = events.count(L"setting_changed");
    plugin->commit();
    ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > told; })) << "the list read again";
    EXPECT_EQ(plugin->getAppCount(), 3);
    for (const char* name : {"racer.exe", "view.exe", "painter.exe"})
        EXPECT_NE(onDisk(list).find(name), std::string::npos) << name;

    // Read again, the list kept its applications' ids: the removal finds Painter by its own.
    VMK::AppTuningRecord found;
    ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(test::kPainterImage, L"Painter", L"", 0, 0), found));
    told = events.count(L"setting_changed");
    plugin->removeApp(found.id);
    ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > told; }));
    EXPECT_EQ(plugin->getAppCount(), 2);
    EXPECT_TRUE(logged(filter));
    EXPECT_EQ(onDisk(filter), removed);
    EXPECT_EQ(plugin->getFilterCount(), 1);

    CloseHandle(heldFilter);
    ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(L"c:\\tools\\view.exe", L"View", L"", 0, 0), found));
    plugin->removeApp(found.id);
    // The filter's own retry may tell the pages of its reading first: the removal is awaited on
    // the file.
    ASSERT_TRUE(test::waitUntil([&] { return onDisk(filter).find("view.exe") != std::string::npos; })) << onDisk(filter);
    EXPECT_EQ(plugin->getFilterCount(), 3);
    const std::string kept = onDisk(filter);
    for (const char* name : {"notepad.exe", "painter.exe", "view.exe"})
        EXPECT_NE(kept.find(name), std::string::npos) << name;
    EXPECT_EQ(onDisk(list + L".bad"), "<missing>");
    EXPECT_EQ(onDisk(filter + L".bad"), "<missing>");
}

// The list is saved over a damaged one at the next removal: the damaged text is kept aside first,
// for the user to mend the programs it held out.
TEST_F(AppSyncPluginTest, ADamagedFilterListIsKeptAsideBeforeItIsSavedOver)
{
    start();
    std::wstring folder;
    dynamic_cast<VMK::IStorage&>(*product).getFolder(VMK::IStorage::kUserDataFolder, folder);
    ASSERT_FALSE(folder.empty());
    const std::wstring file = folder + L"\\appsync\\appsync_filter.xml";
    stop();
    const std::string damaged = "<?xml version=\"1.0\"?><AppSyncFilter><AppID><name value=\"c:\\windows\\notepad.exe\"/>";
    ASSERT_TRUE(test::writeFileText(file, damaged));

    start();
    EXPECT_EQ(plugin->getFilterCount(), 0);
    EXPECT_TRUE(plugin->refreshRunningApps());
    VMK::AppTuningRecord painter;
    ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(test::kPainterImage, L"", L"", 0, 0), painter));
    plugin->removeApp(painter.id);
    ASSERT_TRUE(test::waitUntil([&] { return test::fileText(file).find("<AppSyncFilter>") != std::string::npos; }));
    EXPECT_EQ(test::fileText(file + L".bad"), damaged);
}

// Sixteen megabytes of empty elements took 270 MB to parse.
TEST_F(AppSyncPluginTest, AWideFilterListOfSixteenMegabytesCostsAFewTimesItsSizeAndIsKeptAside)
{
    start();
    std::wstring folder;
    dynamic_cast<VMK::IStorage&>(*product).getFolder(VMK::IStorage::kUserDataFolder, folder);
    const std::wstring file = folder + L"\\appsync\\appsync_filter.xml";
    stop();
    const std::string wide = test::wideXml(
        "<AppSyncFilter><AppID><name value=\"c:\\windows\\notepad.exe\"/><description value=\"Notepad\"/></AppID>",
        "</AppSyncFilter>", test::kLargestSettingsFile);
    ASSERT_TRUE(test::writeFileText(file, wide));
    {
        test::XmlParserMemory memory;
        start();
        EXPECT_EQ(plugin->getFilterCount(), 0);
        stop();
        // With the reader's own copy of the bytes, three times the file at most.
        EXPECT_LE(memory.peak(), 2 * wide.size());
    }
    EXPECT_EQ(test::fileSize(file + L".bad"), wide.size());
    EXPECT_FALSE(test::fileExists(file));
}

TEST_F(AppSyncPluginTest, ShellPartsAreNeverOffered)
{
    start();
    // An untitled window of the generic host beside its titled ones.
    addWindow(L"C:\\Windows\\System32\\dllhost.exe", L"ViewerFrame", L"", {300, 650, 900, 900});
    plugin->refreshRunningApps();
    int count = plugin->getAppCount();
    std::vector<VMK::AppTuningRecord> records(static_cast<size_t>(count));
    plugin->getAppRecords(records.data(), count);
    for (const VMK::AppTuningRecord& record : records) {
        const std::wstring key = VMK::RecordText(record.key);
        EXPECT_EQ(key.find(L"explorer.exe"), std::wstring::npos) << "explorer";
        EXPECT_EQ(key.find(L"searchui.exe"), std::wstring::npos) << "the search's CoreWindow";
        EXPECT_NE(key, L"#dllhost.exe#") << "the host's untitled window";
    }
    EXPECT_GT(count, 0);
    EXPECT_NE(std::find_if(records.begin(), records.end(),
                           [](const VMK::AppTuningRecord& r) { return VMK::RecordText(r.key) == L"#dllhost.exe#one"; }),
              records.end());
}

TEST_F(AppSyncPluginTest, OnlyExplorersDesktopWindowsAreTheDesktop)
{
    start();
    struct Case {
        const wchar_t* className;
        const wchar_t* title;
        bool desktop;
    };
    const Case cases[] = {
        {L"Progman", L"Program Manager", true},
        {L"WorkerW", L"", true},
        {L"CabinetWClass", L"", false},
        {L"PainterFrame", L"sketch.png - Painter", false},
        {L"Progman", L"Not the desktop", false}, // another program's window of that class
    };
    addWindow(test::kPainterImage, L"Progman", L"Not the desktop", {100, 100, 500, 500});
    for (const Case& c : cases) {
        bringToFront(window(c.className, c.title));
        VMK::AppID front;
        ASSERT_TRUE(front.fromForegroundWindow());
        EXPECT_EQ(plugin->isDesktopWindow(front), c.desktop) << std::string(c.className, c.className + wcslen(c.className));
    }
}

} // namespace

namespace {

TEST_F(AppSyncPluginTest, AFrameWhoseApplicationIsNotThereYetIsLookedAtAgain)
{
    start();
    store(L"c:\\program files\\windowsapps\\contoso.calculator_1.2.3.0_x64__8wekyb3d8bbwe\\calculator.exe",
          L"Contoso Calculator", L"Racing");
    // On the display whose actions are loaded (the current one).
    const HWND frame = window(L"ApplicationFrameWindow", L"Pending");
    desktop().moveWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame)), {200, 300, 600, 600});
    inFront(frame);
    Sleep(2000); // machine time: the frame stays empty for two seconds

    // The application's window appears in the frame; no foreground change follows.
    showCalculatorIn(frame, {200, 330, 600, 600});
    ASSERT_TRUE(waitForWrites(1));
    EXPECT_EQ(ddc->writes(), (std::vector<std::pair<int, int>>{{kLeftDisplay, 17}}));
}

} // namespace

namespace {

TEST_F(AppSyncPluginTest, ARefreshFindingNothingNewTellsThePageWithoutSaving)
{
    start();
    const std::wstring configuration = test::appSyncListFile();
    // The start's switches of context saved already; the file comes back only by a new save.
    DeleteFileW(configuration.c_str());
    ASSERT_TRUE(plugin->refreshRunningApps());
    ASSERT_TRUE(test::waitUntil([&] { return GetFileAttributesW(configuration.c_str()) != INVALID_FILE_ATTRIBUTES; }));
    ASSERT_TRUE(DeleteFileW(configuration.c_str()));

    // The page's notice is queued after any save the refresh asks for.
    const size_t before = events.count(L"setting_changed");
    EXPECT_FALSE(plugin->refreshRunningApps());
    ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > before; }));
    EXPECT_EQ(GetFileAttributesW(configuration.c_str()), INVALID_FILE_ATTRIBUTES) << "saved";
}

} // namespace

namespace {

TEST_F(AppSyncPluginTest, ForegroundChangesWhileThePluginIsBusyComeToOnePoll)
{
    start();
    const int painter = store(test::kPainterImage, L"Painter", L"Racing");
    ddc->holding = true;
    inFront(window(L"PainterFrame", L"sketch.png - Painter"));
    ASSERT_TRUE(test::waitUntil([&] { return ddc->held.load(); }));
    for (int i = 0; i < 10; ++i)
        product->fireSystemEvent(6, nullptr);
    ddc->holding = false;
    SetEvent(ddc->gate);

    plugin->setAppAction(painter, L"FPS", 0);
    inFront(window(L"PainterFrame", L"photo.png - Painter"));
    ASSERT_TRUE(waitForWrites(2));
    // The first poll, at most one for the ten changes, and the last.
    EXPECT_LE(ddc->modeQueries.load(), 3);
    EXPECT_EQ(ddc->writes().back(), std::make_pair(static_cast<int>(kLeftDisplay), 19));
}

} // namespace

namespace {

// The program's displays plug-in, telling of no current display while `hidden` is set.
class DisplaysWithoutCurrent : public VMK::DisplaysManager_Tavo {
public:
    using DisplaysManager_Tavo::DisplaysManager_Tavo;
    DWORD getCurrentDisplay() override { return hidden.load() ? 0 : DisplaysManager_Tavo::getCurrentDisplay(); }

    static inline std::atomic<bool> hidden{false};
};

TEST_F(AppSyncPluginTest, WithoutACurrentDisplayOrAnApplicationKeyMonitorTheStoreWaitsForADisplayEvent)
{
    start();
    store(test::kPainterImage, L"Painter", L"Racing");
    plugin->commit();
    const size_t before = events.count(L"setting_changed");
    plugin->notifySettingChanged(); // queued after the save
    ASSERT_TRUE(test::waitUntil([&] { return events.count(L"setting_changed") > before; }));
    stop();

    test::ModeRecordingDdc::appKeyMonitors = false;
    DisplaysWithoutCurrent::hidden = true;
    displays = VMK::pluginBuilderOf<DisplaysWithoutCurrent>();
    start();
    EXPECT_EQ(plugin->getAppCount(), 0) << "no context to load";

    DisplaysWithoutCurrent::hidden = false;
    // The displays plug-in tells of the current display.
    VMK::DataEventArgs changed(L"control_disp_changed");
    product->fireDataEvent(VMK::kDisplaysPluginId, &changed);
    EXPECT_TRUE(test::waitUntil([&] { return plugin->getAppCount() == 1; }));
    test::ModeRecordingDdc::appKeyMonitors = true;
}

// An application added without a save asked for (the interface's addApp stores it only): the
// exit's last save writes it before the program ends, in the list itself.
TEST_F(AppSyncPluginTest, TheExitsLastSaveWritesAChangeNoSaveWasAskedFor)
{
    start();
    ASSERT_TRUE(plugin->addApp(L"Painter", test::kPainterImage));
    stop();
    const std::string list = test::fileText(test::appSyncListFile());
    EXPECT_NE(list.find("painter.exe"), std::string::npos) << list;
    EXPECT_FALSE(test::fileExists(test::appSyncListFile() + L".pending"));
}

// Without a current display or an application-key monitor no list is loaded: the exit's last
// save has nothing read to write, and the person's list stays as it is.
TEST_F(AppSyncPluginTest, AnExitBeforeAnyListWasLoadedLeavesThePersonsListAsItIs)
{
    start();
    store(test::kPainterImage, L"Painter", L"Racing");
    const std::wstring list = test::appSyncListFile();
    ASSERT_TRUE(test::waitUntil([&] { return test::fileText(list).find("painter.exe") != std::string::npos; }));
    stop();
    const std::string persons = test::fileText(list);

    test::ModeRecordingDdc::appKeyMonitors = false;
    DisplaysWithoutCurrent::hidden = true;
    displays = VMK::pluginBuilderOf<DisplaysWithoutCurrent>();
    start();
    stop();
    test::ModeRecordingDdc::appKeyMonitors = true;
    DisplaysWithoutCurrent::hidden = false;
    EXPECT_EQ(test::fileText(list), persons);
}

} // namespace
