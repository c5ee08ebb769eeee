// The brand's action engine over stand-in plug-ins: which colour modes it writes, what it
// remembers per display, what it tells the user.
#include "ActionFakes.h"

#include "support/MachineTest.h"

#include <AppSyncAction_TAVO.h>
#include <LanguageLibrary.h>
#include <ProgramWindows.h>

#include <sim/Disk.h>
#include <sim/NotificationArea.h>
#include <sim/ResourceFile.h>

#include <shellapi.h>

namespace {

using Write = test::ActionDdc::Write;

// Display ids handed to the fakes; kTwin is later added with the same model as kGaming, and
// kOffice is given no application key.
constexpr int kGaming = 0x10001;
constexpr int kTwin = 0x10002;
constexpr int kOffice = 0x20001;
// The colour mode values the gaming monitor lists under code 0xDC; the tests show 17 written for
// Racing and 19 reported for FPS.
const std::list<int> kGamingModes{3, 11, 13, 14, 17, 18, 19, 20};

class ActionEngineTest : public test::MachineTest {
protected:
    // Each test starts with one gaming display that has the application key, plus a hidden window
    // carrying tray icon 128 set as g_hiddenWindow, so the engine's notices can be read back as
    // balloons from the notification area.
    ActionEngineTest()
    {
        product.displays.add(kGaming, L"JYT27Q");
        product.ddc.addAppKeyMonitor(kGaming, kGamingModes);
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"ActionEngineTray";
        RegisterClassW(&windowClass);
        trayWindow = CreateWindowExW(0, L"ActionEngineTray", L"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = trayWindow;
        icon.uID = 128;
        Shell_NotifyIconW(NIM_ADD, &icon);
        VMK::g_hiddenWindow = trayWindow;
    }
    ~ActionEngineTest() override
    {
        VMK::g_hiddenWindow = nullptr;
        VMK::ReplaceLanguageLibrary(nullptr);
        DestroyWindow(trayWindow);
    }

    // An engine with mode table 1 selected, the table the tests use for gaming modes; without
    // selectModeTable every apply is refused, as the unselected engine in the first test shows.
    std::unique_ptr<VMK::AppSyncAction_TAVO> gamingEngine()
    {
        auto engine = std::make_unique<VMK::AppSyncAction_TAVO>(&product);
        engine->selectModeTable(1);
        return engine;
    }
    std::vector<std::wstring> balloonTexts()
    {
        std::vector<std::wstring> texts;
        for (const sim::Balloon& balloon : machine().component<sim::NotificationArea>().balloons())
            texts.push_back(balloon.text);
        return texts;
    }
    // Builds a resource-only library with three strings, writes it to the simulated disk, loads it
    // as data and makes it the language library, so name lookups after clearNames come from it.
    void useGermanTexts()
    {
        sim::ResourceFile library;
        library.addString(115, L"Keine \u00c4nderung");
        library.addString(130, L"Rennspiel");
        library.addString(131, L"FPS");
        const std::wstring path = L"C:\\resource-de.dll";
        machine().component<sim::Disk>().writeFile(path, library.bytes());
        HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module, nullptr);
        VMK::ReplaceLanguageLibrary(module);
    }

    test::ActionProduct product;
    HWND trayWindow = nullptr;
};

TEST_F(ActionEngineTest, AModeIsWrittenOnceAndThenFoundSet)
{
    auto engine = gamingEngine();
    // The first apply writes 17 for Racing; the second finds Racing already recorded and writes
    // nothing, so the log holds a single write.
    EXPECT_TRUE(engine->apply(kGaming, L"Racing"));
    EXPECT_FALSE(engine->apply(kGaming, L"Racing")) << "already set";
    EXPECT_EQ(product.ddc.writesSoFar(), (std::vector<Write>{{kGaming, 0xDC, 17}}));

    EXPECT_FALSE(engine->apply(kGaming, L"Game")) << "a commercial mode under the gaming table";
    EXPECT_FALSE(engine->apply(kGaming, L"racing")) << "names are exact";
    EXPECT_EQ(product.ddc.writesSoFar().size(), 1u);

    VMK::AppSyncAction_TAVO unselected(&product);
    EXPECT_FALSE(unselected.apply(kGaming, L"FPS")) << "no table in force yet";
}

TEST_F(ActionEngineTest, OnlyApplicationKeyMonitorsListingTheModeAreWritten)
{
    product.displays.add(kOffice, L"OTHER");
    // kOffice lists the modes but has no value under 0xC6, which is what the engine checks for the
    // application key.
    product.ddc.capabilities[{kOffice, 0xDC}] = kGamingModes;
    auto engine = gamingEngine();
    EXPECT_FALSE(engine->apply(kOffice, L"Racing")) << "no application key";
    // Giving it a 0xC6 value while removing its 0xDC capabilities makes the refusal come from the
    // missing capabilities instead.
    product.ddc.values[{kOffice, 0xC6}] = 0x84;
    product.ddc.capabilities.erase({kOffice, 0xDC});
    EXPECT_FALSE(engine->apply(kOffice, L"Racing")) << "0xDC not in the capabilities";
    // A commercial monitor under the gaming table, as when the gaming one is shown.
    constexpr int commercial = 0x20002;
    product.displays.add(commercial, L"OFFICE2");
    product.ddc.addAppKeyMonitor(commercial, {0, 3, 11, 13, 21, 22, 23, 24});
    EXPECT_FALSE(engine->apply(commercial, L"Racing")) << "17 is no mode it lists";
    EXPECT_TRUE(product.ddc.writesSoFar().empty());
}

TEST_F(ActionEngineTest, TheNoticeNamesTheOldAndTheNewMode)
{
    // The first apply has no earlier mode on record, so no balloon appears; the second names the
    // recorded mode and the new one.
    auto engine = gamingEngine();
    ASSERT_TRUE(engine->apply(kGaming, L"Racing"));
    EXPECT_TRUE(balloonTexts().empty()) << "nothing known before the first apply";
    ASSERT_TRUE(engine->apply(kGaming, L"FPS"));
    EXPECT_EQ(balloonTexts(), std::vector<std::wstring>{L"Racing -> FPS"});

    // With messaging off the apply still writes, but no balloon is added, so the count stays at
    // one.
    product.preferences.messaging = false;
    ASSERT_TRUE(engine->apply(kGaming, L"Racing"));
    EXPECT_EQ(balloonTexts().size(), 1u) << "messaging off";
}

TEST_F(ActionEngineTest, TheNoticeIsInTheUsersLanguage)
{
    auto engine = gamingEngine();
    useGermanTexts();
    // clearNames followed by a fresh selectModeTable makes the table take its names from the
    // German library; Racing becomes string 130, while FPS is the same text in both.
    engine->clearNames();
    engine->selectModeTable(1);
    ASSERT_TRUE(engine->apply(kGaming, L"Racing"));
    ASSERT_TRUE(engine->apply(kGaming, L"FPS"));
    EXPECT_EQ(balloonTexts(), std::vector<std::wstring>{L"Rennspiel -> FPS"});

    std::wstring name = L"Rennspiel";
    // untranslate maps a name from the loaded library back to the engine's own name.
    engine->untranslate(name);
    EXPECT_EQ(name, L"Racing");
    wchar_t buffer[50];
    // Index 8 comes after the eight gaming modes and is filled from string 115; index 1 is sRGB,
    // which the library does not override.
    EXPECT_EQ(std::wstring(engine->getActionNameAt(8, buffer, 50)), L"Keine \u00c4nderung");
    EXPECT_EQ(std::wstring(engine->getActionNameAt(1, buffer, 50)), L"sRGB");
}

TEST_F(ActionEngineTest, ARefusedWriteRecordsNothing)
{
    auto engine = gamingEngine();
    // A refused setVcp records neither a write nor a mode, so the next accepted apply still writes
    // 17, and since nothing was known before it no balloon follows.
    product.ddc.accepting = false;
    EXPECT_FALSE(engine->apply(kGaming, L"Racing"));
    product.ddc.accepting = true;
    EXPECT_TRUE(engine->apply(kGaming, L"Racing")) << "the next apply writes";
    EXPECT_EQ(product.ddc.writesSoFar(), (std::vector<Write>{{kGaming, 0xDC, 17}}));
    EXPECT_TRUE(balloonTexts().empty());
}

TEST_F(ActionEngineTest, ReportedValuesChangeWhatTheDisplayIsKnownToHold)
{
    auto engine = gamingEngine();
    ASSERT_TRUE(engine->apply(kGaming, L"Racing"));
    // 220 is 0xDC in decimal; a report of -1 forgets the recorded mode, so Racing is written
    // again.
    engine->onVcpChanged(kGaming, 220, -1);
    EXPECT_TRUE(engine->apply(kGaming, L"Racing")) << "a value not known is forgotten";

    // A report of 19 is recorded as FPS; a report under any other code leaves the record alone; a
    // value that is no mode, such as 99, keeps the Racing recorded just before.
    engine->onVcpChanged(kGaming, 220, 19);
    EXPECT_FALSE(engine->apply(kGaming, L"FPS")) << "the monitor reported FPS";
    engine->onVcpChanged(kGaming, 0x10, 17);
    EXPECT_TRUE(engine->apply(kGaming, L"Racing")) << "another code says nothing of the mode";
    engine->onVcpChanged(kGaming, 220, 17);
    EXPECT_FALSE(engine->apply(kGaming, L"Racing"));
    engine->onVcpChanged(kGaming, 220, 99);
    EXPECT_FALSE(engine->apply(kGaming, L"Racing")) << "a value of no mode keeps the record";
}

TEST_F(ActionEngineTest, TwoMonitorsOfOneIdentityKeepAModeEach)
{
    // Both displays share a model and an empty serial, so getUid gives them one uid, yet the
    // engine keeps a mode for each and writes Racing to both.
    product.displays.add(kTwin, L"JYT27Q");
    product.ddc.addAppKeyMonitor(kTwin, kGamingModes);
    auto engine = gamingEngine();
    EXPECT_TRUE(engine->apply(kGaming, L"Racing"));
    EXPECT_TRUE(engine->apply(kTwin, L"Racing"));
    EXPECT_EQ(product.ddc.writesSoFar(), (std::vector<Write>{{kGaming, 0xDC, 17}, {kTwin, 0xDC, 17}}));
}

TEST_F(ActionEngineTest, TheModesOfferedFollowTheMonitorInValueOrder)
{
    // Capabilities arrive out of order and include values with no gaming name; the names come out
    // in ascending value order (3, 17, 19, 247), and 21 yields no name.
    product.ddc.capabilities[{kGaming, 0xDC}] = {19, 247, 3, 17, 21};
    auto engine = gamingEngine();
    std::list<std::wstring> names;
    EXPECT_TRUE(engine->getActionValues(0, names)) << "0 is the current display";
    EXPECT_EQ(names, (std::list<std::wstring>{L"Cinema", L"Racing", L"FPS", L"Night Vision Goggles Mode"}));

    // Setting 0x80 under 0xC6 removes the application key, so the call fails and clears the list.
    product.ddc.values[{kGaming, 0xC6}] = 0x80;
    EXPECT_FALSE(engine->getActionValues(kGaming, names));
    EXPECT_TRUE(names.empty());
}

TEST_F(ActionEngineTest, TheRestoreActionIsKeptInTheSettings)
{
    {
        // Constructing an engine writes the default restore action back to the settings; a second
        // engine reads FPS from them, and restoreAll writes 19.
        auto engine = gamingEngine();
        EXPECT_EQ(product.strings[L"appsync/desktop_action"], L"Racing") << "the default is written back";
        EXPECT_TRUE(engine->setRestoreAction(0, L"FPS"));
    }
    EXPECT_EQ(product.strings[L"appsync/desktop_action"], L"FPS");
    auto engine = gamingEngine();
    EXPECT_EQ(engine->getRawRestoreAction(0), L"FPS");
    EXPECT_TRUE(engine->restoreAll(0));
    EXPECT_EQ(product.ddc.writesSoFar(), (std::vector<Write>{{kGaming, 0xDC, 19}}));
}

} // namespace
