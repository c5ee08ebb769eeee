// The application store over the machine's disk: where records come from, their ids, the
// action names of each display, and the files it leaves.
#include "ActionFakes.h"

#include "support/AppSyncMachine.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/NoFileInPlace.h"
#include "support/XmlParserMemory.h"

#include "modules/Icon.h"

#include <AppSyncConfigText.h>
#include <AppSyncStore.h>
#include <RecordText.h>
#include <Utf8Text.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <nlohmann/json.hpp>

#include <shlobj.h>

#include <algorithm>
#include <map>

namespace {

using VMK::AppID;
using VMK::AppSyncStore;
using VMK::AppTuningRecord;

// Store folder with a trailing backslash, so file names are appended to it directly.
constexpr wchar_t kFolder[] = L"C:\\Store\\";
// Uids of two display contexts. Each one names a "<uid>_appsyncAction.cfg" file that the tests
// look for.
constexpr wchar_t kGamingUid[] = L"JYT27Q (00000001)";
constexpr wchar_t kOfficeUid[] = L"QXM32 (00000002)";
constexpr wchar_t kRacer[] = L"c:\\games\\racer\\racer.exe";

// Builds a record with its size set and its id left at the type's default, since the store gives
// ids when records are added.
AppTuningRecord record(const std::wstring& key, const std::wstring& name, const std::wstring& action = L"")
{
    AppTuningRecord made;
    made.size = VMK::kAppTuningRecordSize;
    VMK::SetRecordText(made.key, key);
    VMK::SetRecordText(made.name, name);
    VMK::SetRecordText(made.action, action);
    return made;
}

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

void put32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Little-endian, low byte first.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putText(std::vector<uint8_t>& bytes, const std::wstring& text)
{
    // A fixed field of 300 UTF-16 units, little-endian and zero-padded. A longer text would be cut
    // at 300 with no terminator.
    for (size_t i = 0; i < 300; ++i) {
        const auto unit = i < text.size() ? static_cast<uint16_t>(text[i]) : uint16_t{0};
        bytes.push_back(static_cast<uint8_t>(unit));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
}

// "apptuning.cfg" with one record per key, each without an action.
std::vector<uint8_t> tuningFile(const std::vector<std::pair<std::wstring, std::wstring>>& apps)
{
    // The header's first two values and each record's first two are the same in every file; only
    // the record count changes. Each record is three 32-bit values followed by an empty text, the
    // key and the name.
    std::vector<uint8_t> bytes;
    put32(bytes, 12);
    put32(bytes, 1812);
    put32(bytes, static_cast<uint32_t>(apps.size()));
    for (const auto& [key, name] : apps) {
        put32(bytes, 1812);
        put32(bytes, 99);
        put32(bytes, 0);
        putText(bytes, L"");
        putText(bytes, key);
        putText(bytes, name);
    }
    return bytes;
}

class AppStoreTest : public test::MachineTest {
protected:
    // Each test starts from a store attached to a fake product and pointed at the folder. No
    // context is current until a test switches.
    AppStoreTest()
    {
        disk().createFolders(L"C:\\Store");
        store().attach(&product);
        store().setFolder(kFolder);
    }
    // destroy drops the singleton, so the next instance() call starts a new store.
    ~AppStoreTest() override { AppSyncStore::destroy(); }

    sim::Disk& disk() { return machine().component<sim::Disk>(); }
    AppSyncStore& store() { return *AppSyncStore::instance(); }
    void write(const std::wstring& name, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(disk().writeFile(kFolder + name, bytes));
    }
    std::string text(const std::wstring& name)
    {
        const auto bytes = disk().readFile(kFolder + name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    }
    std::vector<AppTuningRecord> records()
    {
        // getCount sizes the buffer, getRecords lowers count to the number it wrote, and resize
        // trims to that.
        std::vector<AppTuningRecord> all(static_cast<size_t>(store().getCount()));
        int count = static_cast<int>(all.size());
        store().getRecords(all.data(), count);
        all.resize(static_cast<size_t>(count));
        return all;
    }
    std::wstring actionIn(const std::wstring& uid, const std::wstring& key)
    {
        // The lookup's result is ignored, so a failed lookup shows as an empty action.
        std::wstring action;
        store().lookupAction(uid, key, action);
        return action;
    }
    // add takes a pointer, so the record is copied into the parameter first.
    bool add(AppTuningRecord made) { return store().add(&made, 1); }

    test::ActionProduct product;
};

TEST_F(AppStoreTest, AConfigurationWithoutApplicationsLoadsEmptyWithoutTheInstalledList)
{
    write(L"apptuning.cfg", tuningFile({{L"c:\\Tools\\View.exe", L"View"}}));
    write(L"AppsyncConfig.xml", bytesOf("<?xml version=\"1.0\"?><AppSync/>"));
    // An existing configuration wins even when it holds no applications: the installed list is not
    // read and the count is 0.
    store().switchContext(kGamingUid);
    EXPECT_EQ(store().getCount(), 0);

    DeleteFileW((std::wstring(kFolder) + L"AppsyncConfig.xml").c_str());
    // load returns 0 when it succeeds.
    EXPECT_EQ(store().load(), 0u);
    const auto loaded = records();
    ASSERT_EQ(loaded.size(), 1u) << "without the configuration the installed list is read";
    EXPECT_EQ(VMK::RecordText(loaded[0].key), L"c:\\tools\\view.exe") << "keys are lower-cased";
    EXPECT_EQ(loaded[0].id, 1) << "ids are given anew";
}

TEST_F(AppStoreTest, NewApplicationsTakeTheFirstFreeId)
{
    store().switchContext(kGamingUid);
    for (const wchar_t* key : {L"a.exe", L"b.exe", L"c.exe"})
        ASSERT_TRUE(add(record(key, key)));
    // Ids 1 to 3 were given in order. Removing 2 leaves a gap, and a second removal of 2 fails.
    ASSERT_TRUE(store().remove(2));
    EXPECT_FALSE(store().remove(2));
    // The first free id, 2, goes to d.exe rather than 4.
    ASSERT_TRUE(add(record(L"d.exe", L"d.exe")));
    AppTuningRecord found;
    ASSERT_TRUE(store().getRecordById(2, found));
    EXPECT_EQ(VMK::RecordText(found.key), L"d.exe");
}

// The pages name an application by its id and may still hold one from before a reload: a
// reload gives every application its id back, whatever the file's order, and the id of one the
// file no longer holds goes to no other application until that one comes back. A removal frees
// its id.
TEST_F(AppStoreTest, AReloadGivesEachApplicationItsIdBackAndTheIdOfOneItLostToNoOther)
{
    // Added in the order z, a, m, they hold ids 1, 2 and 3.
    store().switchContext(kGamingUid);
    for (const auto& [key, name] : {std::pair{L"z.exe", L"Zed"}, std::pair{L"a.exe", L"Able"}, std::pair{L"m.exe", L"Em"}})
        ASSERT_TRUE(add(record(key, name)));
    ASSERT_TRUE(store().save());
    const auto app = [](const char* key, const char* name) {
        return std::string("<App><AppID><name value=\"") + key + "\"/><description value=\"" + name +
               "\"/></AppID><displayname value=\"" + name + "\"/><preset value=\"\"/></App>";
    };
    // Read in another order, without Em, with a new one.
    write(L"AppsyncConfig.xml",
          bytesOf("<?xml version=\"1.0\"?><AppSync>" + app("a.exe", "Able") + app("n.exe", "En") + app("z.exe", "Zed") +
                  "</AppSync>"));
    // The file now lists a, n, z. z and a keep 1 and 2, id 3 stays reserved for the absent m, so n
    // takes 4.
    ASSERT_EQ(store().load(), 0u);
    const auto idOf = [&](const wchar_t* key) {
        for (const AppTuningRecord& each : records()) {
            if (VMK::RecordText(each.key) == key)
                return each.id;
        }
        return 0;
    };
    EXPECT_EQ(idOf(L"z.exe"), 1);
    EXPECT_EQ(idOf(L"a.exe"), 2);
    EXPECT_EQ(idOf(L"n.exe"), 4) << "not Em's";
    AppTuningRecord none;
    EXPECT_FALSE(store().getRecordById(3, none));

    // m comes back and gets its own 3. After remove(2) that id is free, and b takes it.
    ASSERT_TRUE(add(record(L"m.exe", L"Em")));
    EXPECT_EQ(idOf(L"m.exe"), 3) << "back with its own";
    ASSERT_TRUE(store().remove(2));
    ASSERT_TRUE(add(record(L"b.exe", L"Bee")));
    EXPECT_EQ(idOf(L"b.exe"), 2) << "a removed application's id is free";
}

TEST_F(AppStoreTest, StoringWhatIsStoredChangesNothing)
{
    store().switchContext(kGamingUid);
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"Racing")));
    AppTuningRecord again = record(kRacer, L"Racer", L"Racing");
    // An identical record is no change, so update returns false.
    EXPECT_FALSE(store().update(again));
    again = record(kRacer, L"Racer", L"FPS");
    // A new action is a change, and update writes the stored id back into the record.
    EXPECT_TRUE(store().update(again));
    EXPECT_EQ(again.id, 1) << "the application keeps its id";
    // A change to nopoll alone also counts.
    again.nopoll = 1;
    EXPECT_TRUE(store().update(again));
    EXPECT_EQ(store().getCount(), 1);
    EXPECT_EQ(actionIn(kGamingUid, kRacer), L"FPS");
}

TEST_F(AppStoreTest, ApplicationsAreFoundByTheirNamesToo)
{
    store().switchContext(kGamingUid);
    ASSERT_TRUE(add(record(L"tool.exe", L"tool.exe", L"Racing")));
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"FPS")));
    ASSERT_TRUE(add(record(L"game.exe", L"Game", L"sRGB")));
    struct Case {
        const char* what;
        AppID id;
        const wchar_t* action; // empty: not found
    };
    // A record is matched by executable name or by display name. "($*)" never matches as a name,
    // and the stored bare "game.exe" matches "e:\game.exe" by its file name.
    const Case cases[] = {
        {"its executable name", AppID(L"tool.exe", L"", L"", 0, 0), L"Racing"},
        {"another executable", AppID(L"c:\\bin\\tools.exe", L"Tools", L"", 0, 0), L""},
        {"by the display name", AppID(L"d:\\other\\speed.exe", L"Racer", L"", 0, 0), L"FPS"},
        {"a name that takes no part", AppID(L"d:\\other\\speed.exe", L"($*)", L"", 0, 0), L""},
        {"by the stored executable name", AppID(L"e:\\game.exe", L"Other", L"", 0, 0), L"sRGB"},
    };
    for (const Case& c : cases) {
        AppTuningRecord found;
        // found is read only when findRecord succeeded.
        const bool any = store().findRecord(c.id, found);
        EXPECT_EQ(any, *c.action != 0) << c.what;
        if (any)
            EXPECT_EQ(VMK::RecordText(found.action), c.action) << c.what;
    }
}

TEST_F(AppStoreTest, ActionsAreLookedUpByKeyFileNameAndPackage)
{
    store().switchContext(kGamingUid);
    ASSERT_TRUE(add(record(L"c:\\apps\\tool.exe", L"Tool", L"Racing")));
    ASSERT_TRUE(add(record(L"Contoso.App_abc123!App", L"Contoso", L"FPS")));
    struct Case {
        const wchar_t* key;
        const wchar_t* action;
    };
    // The cases are the full key, the bare file name, the same file name in another folder, and
    // the model id in another case with a display name after ",". The last match is an installed
    // package path whose family is contoso.app_abc123; another publisher or another file finds
    // nothing.
    const Case cases[] = {
        {L"c:\\apps\\tool.exe", L"Racing"},
        {L"tool.exe", L"Racing"},
        {L"d:\\elsewhere\\tool.exe", L"Racing"},
        {L"contoso.app_abc123!app,Contoso App", L"FPS"},
        {L"c:\\program files\\windowsapps\\contoso.app_1.0.0.0_x64__abc123\\app.exe", L"FPS"},
        {L"Contoso.App_other!App", L""},
        {L"other.exe", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(actionIn(kGamingUid, c.key), c.action) << std::string(c.key, c.key + wcslen(c.key));
    // Actions belong to a context, and the office display has none.
    EXPECT_EQ(actionIn(kOfficeUid, L"tool.exe"), L"") << "another display's context";
}

TEST_F(AppStoreTest, TheContextOfAllDisplaysServesEveryDisplayAndIsNeverLeft)
{
    // No context was current, so the switch returns false. Records added in this context answer
    // lookups for any uid.
    EXPECT_FALSE(store().switchContext(VMK::kAllDisplaysContext));
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"Racing")));
    EXPECT_EQ(actionIn(kGamingUid, kRacer), L"Racing");
    EXPECT_EQ(actionIn(kOfficeUid, kRacer), L"Racing");

    // Leaving the all-displays context is refused, yet the attempt still saved its action file.
    EXPECT_FALSE(store().switchContext(kGamingUid));
    EXPECT_EQ(store().getContext(), VMK::kAllDisplaysContext);
    EXPECT_NE(text(L"AppSync All Display_appsyncAction.cfg"), "<missing>") << "it saved";
}

TEST_F(AppStoreTest, SwitchingSavesTheContextLeft)
{
    // On the first switch there is nothing to save, so it returns false. Entering the same context
    // again also returns false.
    EXPECT_FALSE(store().switchContext(kGamingUid)) << "no context before";
    EXPECT_FALSE(store().switchContext(kGamingUid)) << "the same one";
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"Racing")));
    // An add alone writes nothing.
    EXPECT_EQ(text(L"AppsyncConfig.xml"), "<missing>");
    // Switching away returns true after saving the configuration and the action file of the
    // context left.
    EXPECT_TRUE(store().switchContext(kOfficeUid));
    EXPECT_NE(text(L"AppsyncConfig.xml").find("racer.exe"), std::string::npos);
    EXPECT_NE(text(L"JYT27Q (00000001)_appsyncAction.cfg"), "<missing>");
}

TEST_F(AppStoreTest, EachDisplayKeepsItsOwnActionsAcrossSwitches)
{
    store().switchContext(kGamingUid);
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"Racing")));
    store().switchContext(kOfficeUid);
    // A context without its own action file starts from the list's actions.
    EXPECT_EQ(actionIn(kOfficeUid, kRacer), L"Racing") << "a new context starts from the list";
    AppTuningRecord office = record(kRacer, L"Racer", L"Reading");
    ASSERT_TRUE(store().update(office));
    store().switchContext(kGamingUid);
    EXPECT_EQ(actionIn(kGamingUid, kRacer), L"Racing");
    EXPECT_EQ(actionIn(kOfficeUid, kRacer), L"Reading");
    // records() reports the actions of the current context.
    EXPECT_EQ(VMK::RecordText(records().at(0).action), L"Racing") << "the record shows the context's action";

    // A new store reads both back from the files.
    AppSyncStore::destroy();
    store().attach(&product);
    store().setFolder(kFolder);
    // The office context is entered first and gaming last, so the store ends in the gaming
    // context, as before the destroy.
    store().switchContext(kOfficeUid);
    store().switchContext(kGamingUid);
    EXPECT_EQ(actionIn(kGamingUid, kRacer), L"Racing");
    EXPECT_EQ(actionIn(kOfficeUid, kRacer), L"Reading");
}

TEST_F(AppStoreTest, ConfigurationRoundTripsWithAlternativesAndAnEmptyPreset)
{
    const std::string original = "<?xml version=\"1.0\"?>\n"
                                 "<AppSync>\n"
                                 "<App>\n"
                                 "<AppID>\n"
                                 "<List>\n"
                                 "<ID>\n"
                                 "<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                 "<description value=\"Racer\" />\n"
                                 "<is_uwp value=\"0\" />\n"
                                 "</ID>\n"
                                 "<ID>\n"
                                 "<name value=\"c:\\program files\\windowsapps\\contoso.racer_1.0.0.0_x64__8wekyb3d8bbwe\\racer.exe\" />\n"
                                 "<description value=\"Racer \u00e9dition\" />\n"
                                 "<is_uwp value=\"1\" />\n"
                                 "</ID>\n"
                                 "</List>\n"
                                 "</AppID>\n"
                                 "<displayname value=\"Racer\" />\n"
                                 "<preset value=\"\" />\n"
                                 "</App>\n"
                                 "<App>\n"
                                 "<AppID>\n"
                                 "<name value=\"c:\\tools\\view.exe\" />\n"
                                 "<description value=\"View\" />\n"
                                 "</AppID>\n"
                                 "<displayname value=\"View &amp; &quot;more&quot;\" />\n"
                                 "<preset value=\"sRGB\" />\n"
                                 "</App>\n"
                                 "</AppSync>\n";
    // The file covers an alternatives list with is_uwp, a UTF-8 description, an empty preset and
    // escaped entities. save must give back every byte, newlines and spacing included.
    write(L"AppsyncConfig.xml", bytesOf(original));
    store().switchContext(kGamingUid);
    ASSERT_EQ(store().getCount(), 2);
    ASSERT_TRUE(store().save());
    EXPECT_EQ(text(L"AppsyncConfig.xml"), original);
}

TEST_F(AppStoreTest, AnUnreadableConfigurationIsKeptAside)
{
    const std::string broken = "<AppSync><App><AppID><name value=\"c:\\x.exe\"/></AppID>";
    // Unclosed XML, with an older .bad file already in place.
    write(L"AppsyncConfig.xml", bytesOf(broken));
    write(L"AppsyncConfig.xml.bad", bytesOf("older"));
    write(L"apptuning.cfg", tuningFile({{L"c:\\tools\\view.exe", L"View"}}));
    store().switchContext(kGamingUid);
    EXPECT_EQ(store().getCount(), 1) << "the installed list stands in";
    // The broken file replaces the older .bad, and the installed list stands in with its one
    // record.
    EXPECT_EQ(text(L"AppsyncConfig.xml.bad"), broken);
}

// Another program (a backup, a virus scanner) holds the list without sharing at the start: the
// installed list stands in, but no save puts it over the person's list. The changes made meanwhile
// (an application added, one removed) wait beside it; once the list can be read it is read again,
// and they are made on what it holds.
TEST_F(AppStoreTest, AListHeldAtTheStartIsNotSavedOverAndTakesTheChangesMadeMeanwhile)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const std::string persons = "<?xml version=\"1.0\"?>\n<AppSync>\n"
                                "<App>\n<AppID>\n<name value=\"c:\\games\\racer\\racer.exe\" />\n"
                                "<description value=\"Racer\" />\n</AppID>\n<displayname value=\"Racer\" />\n"
                                "<preset value=\"Racing\" />\n</App>\n"
                                "<App>\n<AppID>\n<name value=\"c:\\tools\\view.exe\" />\n"
                                "<description value=\"View\" />\n</AppID>\n<displayname value=\"View\" />\n"
                                "<preset value=\"sRGB\" />\n</App>\n</AppSync>\n";
    write(L"AppsyncConfig.xml", bytesOf(persons));
    write(L"apptuning.cfg", tuningFile({{L"c:\\tools\\edit.exe", L"Edit"}}));
    const std::wstring list = std::wstring(kFolder) + L"AppsyncConfig.xml";
    // Share mode 0 holds the file exclusively, so the store cannot read it while this handle is
    // open.
    const HANDLE held = CreateFileW(list.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    store().switchContext(kGamingUid);
    // Only edit.exe, from the installed list, is in view.
    ASSERT_EQ(store().getCount(), 1) << "the installed list stands in";
    ASSERT_TRUE(add(record(L"c:\\tools\\paint.exe", L"Paint", L"Movie")));
    AppTuningRecord edit;
    ASSERT_TRUE(store().findRecord(AppID(L"c:\\tools\\edit.exe", L"Edit", L"", 0, 0), edit));
    AppID removed;
    VMK::SaveAnswer removal;
    // The removal is kept with the add in "AppsyncConfig.xml.pending", and both wait.
    EXPECT_TRUE(store().removeSaved(edit.id, removed, removal)) << "a removal waits for the list as a save does";
    EXPECT_EQ(removal.outcome, VMK::SaveOutcome::Waiting);
    EXPECT_NE(text(L"AppsyncConfig.xml.pending").find("paint.exe"), std::string::npos) << "kept beside the list";
    machine().debugOutput().clear();
    // The save waits too. The person's list and the action file stay untouched, and the debug
    // output says that the list still cannot be read.
    const VMK::SaveAnswer waiting = store().save();
    EXPECT_EQ(waiting.outcome, VMK::SaveOutcome::Waiting);
    EXPECT_EQ(text(L"AppsyncConfig.xml"), persons);
    EXPECT_EQ(text(L"JYT27Q (00000001)_appsyncAction.cfg"), "<missing>");
    const auto lines = machine().debugOutput().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.find(list + L" still cannot be read") != std::wstring::npos;
    }));
    // paint was added and edit removed, so the count stays 1.
    EXPECT_EQ(store().getCount(), 1) << "the changes stay in view";

    CloseHandle(held);
    // With the handle closed, the save rereads the person's list and makes the waiting changes on
    // it. racer and view keep their actions, paint is added, and edit, which was only in the
    // installed list, appears nowhere.
    ASSERT_TRUE(store().save());
    EXPECT_FALSE(store().isListHeld());
    std::map<std::wstring, std::wstring> actions;
    for (const AppTuningRecord& stored : records())
        actions[VMK::RecordText(stored.key)] = VMK::RecordText(stored.action);
    const std::map<std::wstring, std::wstring> expected = {
        {L"c:\\games\\racer\\racer.exe", L"Racing"},
        {L"c:\\tools\\view.exe", L"sRGB"},
        {L"c:\\tools\\paint.exe", L"Movie"},
    };
    EXPECT_EQ(actions, expected) << "the installed list is not the person's";
    const std::string saved = text(L"AppsyncConfig.xml");
    for (const char* name : {"racer.exe", "view.exe", "paint.exe"})
        EXPECT_NE(saved.find(name), std::string::npos) << name;
    EXPECT_EQ(saved.find("edit.exe"), std::string::npos);
    EXPECT_EQ(text(L"AppsyncConfig.xml.bad"), "<missing>");
    EXPECT_EQ(text(L"AppsyncConfig.xml.pending"), "<missing>") << "the write that took the changes removed it";

    // A new store reads it all back.
    AppSyncStore::destroy();
    store().attach(&product);
    store().setFolder(kFolder);
    // A new store reading the saved file finds all three records and their actions.
    store().switchContext(kGamingUid);
    EXPECT_EQ(store().getCount(), 3);
    EXPECT_EQ(actionIn(kGamingUid, L"c:\\tools\\paint.exe"), L"Movie");
    EXPECT_EQ(actionIn(kGamingUid, kRacer), L"Racing");
}

// What is no file in the list's place is never read, waited on, nor saved over.
TEST_F(AppStoreTest, AFifoOrADeviceInTheListsPlaceIsNeitherWaitedOnNorSavedOver)
{
    const struct {
        const char* device;
        const wchar_t* key;
        const wchar_t* name;
    } cases[] = {{nullptr, kRacer, L"Racer"}, {"/dev/zero", L"c:\\tools\\view.exe", L"View"}};
    // Both cases share one store, so the count grows by one for each.
    int added = 0;
    for (const auto& c : cases) {
        // The first case passes no device and the second "/dev/zero". NoFileInPlace puts what it
        // makes at the list's path.
        test::NoFileInPlace notAFile(std::wstring(kFolder) + L"AppsyncConfig.xml", c.device);
        SCOPED_TRACE(notAFile.what());
        ASSERT_TRUE(notAFile.made());
        // Nothing is read from it and there is no installed list, so load reports
        // ERROR_FILE_NOT_FOUND.
        ASSERT_EQ(store().load(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND)) << "no installed list";
        ASSERT_TRUE(add(record(c.key, c.name, L"Racing")));
        // The save fails rather than replacing what stands there, and the reader never waited on
        // it.
        EXPECT_FALSE(store().save());
        EXPECT_FALSE(notAFile.readerWaited());
        EXPECT_TRUE(notAFile.leftAsItWas());
        EXPECT_EQ(store().getCount(), ++added) << "each change made while it stands there stays";
    }
}

// Sixteen megabytes of empty elements took 270 MB to parse.
TEST_F(AppStoreTest, AWideConfigurationOfSixteenMegabytesCostsAFewTimesItsSizeAndIsKeptAside)
{
    // Builds a file of test::kLargestSettingsFile bytes from the given opening and closing text.
    const std::string wide = test::wideXml("<AppSync><App><AppID><name value=\"c:\\x.exe\"/></AppID></App>",
                                           "</AppSync>", test::kLargestSettingsFile);
    write(L"AppsyncConfig.xml", bytesOf(wide));
    write(L"apptuning.cfg", tuningFile({{L"c:\\tools\\view.exe", L"View"}, {L"c:\\tools\\edit.exe", L"Edit"}}));
    {
        test::XmlParserMemory memory;
        // The first switch parses the file, and XmlParserMemory records the parser's peak
        // allocation while it is in scope.
        store().switchContext(kGamingUid);
        // With the reader's own copy of the bytes, three times the file at most.
        EXPECT_LE(memory.peak(), 2 * wide.size());
    }
    EXPECT_EQ(store().getCount(), 2) << "the installed list stands in";
    // The .bad file has the same size, so the oversized file was set aside whole.
    EXPECT_EQ(test::fileSize(std::wstring(kFolder) + L"AppsyncConfig.xml.bad"), wide.size());
}

TEST_F(AppStoreTest, ASaveThatCannotCompleteLeavesThePreviousFile)
{
    store().switchContext(kGamingUid);
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"Racing")));
    ASSERT_TRUE(store().save());
    const std::string before = text(L"AppsyncConfig.xml");
    ASSERT_TRUE(add(record(L"c:\\tools\\view.exe", L"View", L"sRGB")));
    // The new file cannot be made where it is written first.
    ASSERT_TRUE(CreateDirectoryW((std::wstring(kFolder) + L"AppsyncConfig.xml.new").c_str(), nullptr));
    // A folder holds the ".new" name, so the new file cannot be created. The save fails and the
    // previous file stays as it was.
    EXPECT_FALSE(store().save());
    EXPECT_EQ(text(L"AppsyncConfig.xml"), before);
}

TEST_F(AppStoreTest, TheInstalledListMergesTheLegacyListOnce)
{
    wchar_t common[MAX_PATH] = {};
    // The legacy list lives under the common application data folder.
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common), S_OK);
    const std::wstring legacyFolder = std::wstring(common) + L"\\Vellmark\\Solvane\\Appsync";
    ASSERT_TRUE(disk().createFolders(legacyFolder));
    ASSERT_TRUE(disk().writeFile(legacyFolder + L"\\AppSync.xml",
                                 bytesOf("<AppSync>"
                                         "<App1 Win8App=\"0\"><name>c:\\games\\racer\\racer.exe</name>"
                                         "<description>Racer</description><profile>3</profile></App1>"
                                         "<App2><name>c:\\tools\\view.exe</name><description>View</description>"
                                         "<profile>x</profile></App2>"
                                         "<App3><name>c:\\tools\\far.exe</name><description>Far</description>"
                                         "<profile>12</profile></App3>"
                                         "</AppSync>")));
    write(L"apptuning.cfg", tuningFile({{kRacer, L"Racer"}}));
    store().switchContext(kGamingUid);
    const auto loaded = records();
    // racer.exe is in both the legacy list and apptuning.cfg, yet it appears only once.
    ASSERT_EQ(loaded.size(), 3u) << "the racer once";
    // The legacy profile 3 becomes the action Scenery.
    EXPECT_EQ(actionIn(kGamingUid, kRacer), L"Scenery");
    EXPECT_EQ(actionIn(kGamingUid, L"c:\\tools\\view.exe"), L"No change") << "not a number";
    EXPECT_EQ(actionIn(kGamingUid, L"c:\\tools\\far.exe"), L"No change") << "beyond the table";
    // Merging also wrote the gaming context's action file.
    EXPECT_NE(text(L"JYT27Q (00000001)_appsyncAction.cfg"), "<missing>");
}

TEST_F(AppStoreTest, AContextNamingAPathStaysInTheFolder)
{
    // Backslashes and the colon become "_", so "..\..\Evil: (..)" gives ".._.._Evil_ (..)", a file
    // name within the folder. Dots and parentheses stay.
    store().switchContext(L"..\\..\\Evil: (..)");
    ASSERT_TRUE(add(record(kRacer, L"Racer", L"Racing")));
    ASSERT_TRUE(store().save());
    EXPECT_NE(text(L".._.._Evil_ (..)_appsyncAction.cfg"), "<missing>");
}

TEST_F(AppStoreTest, NamesFromWindowsMakeJsonAParserAccepts)
{
    AppTuningRecord records[2] = {record(L"a.exe", L"Say \"hi\" \\ <there>", L"Racing,D65"),
                                  record(L"b.exe", L"Plain", L"")};
    records[0].id = 1;
    records[1].id = 2;
    records[1].nopoll = 1;
    // With true, the action splits at its comma into modes and whitept, and an empty action gives
    // "none".
    VMK::AppSyncConfigText modes(true);
    modes.AppendAppSyncConfigs(records, 2);
    // The text is a member list, not a whole object, so braces are added before parsing.
    const auto parsed = nlohmann::json::parse("{" + VMK::toUtf8(modes.text()) + "}");
    ASSERT_EQ(parsed["configs"].size(), 2u);
    EXPECT_EQ(parsed["configs"][0]["appname"], "Say \"hi\" \\ <there>");
    EXPECT_EQ(parsed["configs"][0]["modes"], "Racing");
    EXPECT_EQ(parsed["configs"][0]["whitept"], "D65");
    EXPECT_EQ(parsed["configs"][1]["nopoll"], 1);
    EXPECT_EQ(parsed["configs"][1]["modes"], "none") << "no text 115 in this program";

    // With false, the whole action goes into preset, and a count of 1 writes only the first
    // record. Quotes and backslashes are escaped, and "<" is left as it is.
    VMK::AppSyncConfigText presets(false);
    presets.AppendAppSyncConfigs(records, 1);
    EXPECT_EQ(presets.text(), L"\t\"configs\": [\n"
                              L"\t\t{\"id\":1, \"nopoll\":0, \"appname\":\"Say \\\"hi\\\" \\\\ <there>\", "
                              L"\"preset\":\"Racing,D65\" }\n"
                              L"\t]\n");
}

} // namespace

namespace {

// Icons of the stored programs, on the machine whose painter.exe has an icon of its own.
class AppStoreIconTest : public test::AppSyncMachineTest {
protected:
    AppStoreIconTest()
    {
        machine().component<sim::Disk>().createFolders(L"C:\\Store");
        store().attach(&product);
        store().setFolder(kFolder);
        store().switchContext(kGamingUid);
    }
    ~AppStoreIconTest() override { AppSyncStore::destroy(); }
    AppSyncStore& store() { return *AppSyncStore::instance(); }

    test::ActionProduct product;
};

bool isIcon(HICON icon)
{
    // After a handle is destroyed, iconImage gives null for it, so isIcon tells whether a handle
    // is still live.
    return win32::modules::iconImage(icon) != nullptr;
}

TEST_F(AppStoreIconTest, ReloadingDestroysFileIconsButNotTheSystemsIcon)
{
    AppTuningRecord made[2] = {record(test::kPainterImage, L"Painter", L"Racing"),
                               record(L"c:\\nowhere\\ghost.exe", L"Ghost", L"FPS")};
    ASSERT_TRUE(store().add(made, 2));
    ASSERT_TRUE(store().save());
    // Ids 1 and 2 follow the order of the add.
    const HICON painter = store().iconOf(1);
    const HICON ghost = store().iconOf(2);
    ASSERT_TRUE(isIcon(painter));
    // The ghost's file does not exist, so it shows the shared system icon.
    EXPECT_EQ(ghost, LoadIconW(nullptr, IDI_APPLICATION)) << "a program without an icon shows the system's";

    ASSERT_EQ(store().load(), 0u);
    // load replaced the icons, and the old painter handle was destroyed.
    EXPECT_FALSE(isIcon(painter)) << "the replaced icon was destroyed";
    EXPECT_TRUE(isIcon(store().iconOf(1)));
    EXPECT_TRUE(isIcon(store().iconOf(2)));
    // The shared system icon was not destroyed with the others.
    EXPECT_TRUE(isIcon(LoadIconW(nullptr, IDI_APPLICATION)));
    ASSERT_TRUE(store().remove(1));
    // The removed record has no icon any more, so iconOf gives null.
    EXPECT_EQ(store().iconOf(1), nullptr);
}

} // namespace
