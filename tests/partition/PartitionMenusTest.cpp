// The partition's popup menus as the user sees them (the machine's record of every popup): the
// layouts of each monitor as pictures, the model lists, the switch, the commercial display's
// menu, the window list with its icons, the title-bar button, and no handles lost by opening
// the menus again and again.
#include "MenuFixture.h"

#include "support/PartitionDefaults.h"
#include "support/WaitUntil.h"

#include <DPMenu.h>
#include <Delegate.h>
#include <DPMenuBar.h>
#include <DPMsgDispatcher.h>
#include <MenuLayouts.h>
#include <PartitionJob.h>
#include <PartitionServices.h>
#include <TrayMenu.h>
#include <WindowsMgr.h>

#include <sim/Desktop.h>
#include <sim/Disk.h>
#include <sim/ResourceFile.h>
#include <sim/SystemProfile.h>

#include "gdi/GdiObjects.h"

#include <optional>
#include <set>
#include <thread>
#include <vector>

namespace {

using sim::MenuEntry;
using test::namedScreen;
using test::waitUntil;

// Command ids of the menus' fixed items. Window-list entries count up by one from kFirstWindow.
constexpr UINT kExit = 13614;
constexpr UINT kIdentify = 13612;
constexpr UINT kCustomise = 13617;
constexpr UINT kEnable = 13618;
constexpr UINT kDisable = 13619;
constexpr UINT kFirstWindow = 13712;

// The layout menu's commands for monitor 0, in menu order, without the custom and factory rows.
const std::vector<uint32_t> kFullList{13313, 13314, 13333, 13334, 13325, 13327, 13316, 13328, 13330, 13331,
                                      13329, 13332, 13326, 13324, 13319, 13318, 13315, 13320, 13321, 13317};
// The two models' lists: the wide models' 19 layouts and the others' 13 (custom set last).
const std::vector<uint32_t> kWideModelList{13313, 13314, 13325, 13327, 13316, 13328, 13330, 13331, 13329, 13332,
                                           13326, 13324, 13319, 13318, 13315, 13320, 13321, 13317, 13322};
const std::vector<uint32_t> kOtherModelList{13313, 13314, 13325, 13327, 13330, 13326, 13324,
                                            13319, 13318, 13315, 13320, 13321, 13322};

// Each monitor's layout commands are the monitor-0 list shifted by 30 per monitor; 13314 on
// monitor 2 becomes 13314 + 60 = 13374.
std::vector<uint32_t> forMonitor(const std::vector<uint32_t>& commands, uint32_t monitor)
{
    std::vector<uint32_t> shifted;
    for (uint32_t command : commands)
        shifted.push_back(command + 30 * monitor);
    return shifted;
}

// The commands of a list of picture items; every one must show a picture and the system's marks.
std::vector<uint32_t> pictureCommands(const std::vector<MenuEntry>& entries)
{
    // The checks are expectations, not assertions. A faulty item fails the test but its command is
    // still collected for the caller's comparison.
    std::vector<uint32_t> commands;
    for (const MenuEntry& entry : entries) {
        EXPECT_EQ(entry.kind, MenuEntry::Kind::Item);
        EXPECT_NE(entry.bitmap, 0u) << entry.command;
        EXPECT_EQ(entry.checkedBitmap, 0u) << entry.command;
        EXPECT_EQ(entry.uncheckedBitmap, 0u) << entry.command;
        commands.push_back(entry.command);
    }
    return commands;
}

std::vector<uint32_t> checkedCommands(const std::vector<MenuEntry>& entries)
{
    // Commands of checked items, in menu order.
    std::vector<uint32_t> checked;
    for (const MenuEntry& entry : entries) {
        if (entry.checked)
            checked.push_back(entry.command);
    }
    return checked;
}

// "text=command" for items, "-" for separators, "text >" for popups.
std::vector<std::wstring> lines(const std::vector<MenuEntry>& entries)
{
    // Each entry becomes one string so a whole menu level compares as a vector; popups show only
    // their text, not their children.
    std::vector<std::wstring> shown;
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::Separator:
            shown.push_back(L"-");
            break;
        case MenuEntry::Kind::Popup:
            shown.push_back(entry.text + L" >");
            break;
        case MenuEntry::Kind::Item:
            shown.push_back(entry.text + L"=" + std::to_wstring(entry.command));
            break;
        }
    }
    return shown;
}

class OneMonitorMenuTest : public test::MenuTest {
protected:
    OneMonitorMenuTest() : MenuTest(1) {}
};

TEST_F(OneMonitorMenuTest, TheLayoutsArePicturesDirectlyInThePartitionSubmenu)
{
    start({namedScreen(1, L"TAVO JYT27Q", L"S1")});
    // Layout 1 on monitor 1 should appear as the single checked item, 13314 + 30 = 13344.
    partition().setLayout(1, 1);
    POINT cursor{};
    // The popup is expected right-aligned at this cursor position and owned by the plug-in window.
    GetCursorPos(&cursor);
    const sim::ShownMenu shown = openPopup();

    EXPECT_EQ(shown.owner, reinterpret_cast<uintptr_t>(VMK::DPPluginWindow.load()));
    EXPECT_EQ(shown.flags, static_cast<uint32_t>(TPM_RIGHTALIGN));
    EXPECT_EQ(shown.x, cursor.x);
    EXPECT_EQ(shown.y, cursor.y);
    EXPECT_EQ(lines(shown.entries), (std::vector<std::wstring>{L"Desktop Partition >", L"Identify Partition=13612",
                                                               L"Disable Partition=13619", L"-", L"Exit=13614"}));
    const std::vector<MenuEntry>& layouts = shown.entries.at(0).entries;
    std::vector<uint32_t> expected = forMonitor(kFullList, 1);
    expected.push_back(kCustomise);
    EXPECT_EQ(pictureCommands(layouts), expected);
    EXPECT_EQ(checkedCommands(layouts), std::vector<uint32_t>{13344});
    // Each item shows its own picture file.
    std::set<uint64_t> pictures;
    // A set of bitmap handles as large as the item list means no two items share a picture.
    for (const MenuEntry& entry : layouts)
        pictures.insert(entry.bitmap);
    EXPECT_EQ(pictures.size(), layouts.size());

    // The chosen item comes back to the plug-in window and sets the layout on monitor 1.
    menus().chooseCommand(13343);
    // Posted rather than sent, so the test waits for the layout change instead of reading it at
    // once.
    PostMessageW(VMK::DPPluginWindow, kPopupMessage, 0, WM_RBUTTONDOWN);
    EXPECT_TRUE(waitUntil([this] { return partition().getLayout(1) == 0; }));
    // Another message 0x9005 shows nothing.
    const size_t before = menus().shown().size();
    SendMessageW(VMK::DPPluginWindow, kPopupMessage, 0, WM_LBUTTONDOWN);
    EXPECT_EQ(menus().shown().size(), before);
}

TEST_F(OneMonitorMenuTest, AMissingPictureLeavesAnEmptyItemInACompleteMenu)
{
    const std::wstring program = machine().component<sim::SystemProfile>().programPath();
    const std::wstring folder = program.substr(0, program.find_last_of(L'\\')) + L"\\ui\\common\\img\\";
    // One picture file is removed before start. The menu must still hold every row; the test
    // expects the item at position 1, 13344, to lack a bitmap while its neighbour keeps one.
    ASSERT_TRUE(DeleteFileW((folder + L"deskpart_vert_off.ico").c_str()));
    start({namedScreen(1, L"Monitor", L"")});
    const sim::ShownMenu shown = openPopup();
    const std::vector<MenuEntry>& layouts = shown.entries.at(0).entries;
    ASSERT_EQ(layouts.size(), kFullList.size() + 1);
    EXPECT_EQ(layouts[1].command, 13344u);
    EXPECT_EQ(layouts[1].bitmap, 0u);
    EXPECT_NE(layouts[2].bitmap, 0u);
}

class TwoMonitorMenuTest : public test::MenuTest {
protected:
    TwoMonitorMenuTest() : MenuTest(2) {}

    // Two screens, the first taking the application key, the second named as given.
    void startWithSecond(const std::wstring& name, const std::wstring& serial, const std::wstring& maker = L"")
    {
        // The key map is filled before start; the cases below change only the entry for 0x20001.
        test::AppKeyDdc::appKeys()[0x10001] = 131;
        start({namedScreen(1, L"DELL U2723QE", L"J42"), namedScreen(2, name, serial, maker)});
    }
};

TEST_F(TwoMonitorMenuTest, EachMonitorHasASubmenuWithItsModelsLayouts)
{
    startWithSecond(L"TAVO JYT27Q", L"S2");
    partition().setLayout(2, 1);
    struct Case {
        std::wstring name;
        std::wstring serial;
        int appKey; // VCP 0xC6 of monitor 2; 0 for none
        std::wstring caption;
        std::vector<uint32_t> layouts;
    };
    std::vector<uint32_t> full = forMonitor(kFullList, 2);
    full.push_back(kCustomise);
    // The second monitor's name and key choose its list. Two model names give the 19-entry list
    // and an unknown name the 13-entry one. Key 130 keeps the 19 and key 132 gives the full list
    // with the customise item.
    const std::vector<Case> cases{
        {L"TAVO JYT27Q", L"S2", 0, L"2 - TAVO JYT27Q", forMonitor(kWideModelList, 2)},
        {L"TAVO KZP32", L"S2", 0, L"2 - TAVO KZP32", forMonitor(kWideModelList, 2)},
        {L"Other Monitor", L"", 0, L"2 - Other Monitor", forMonitor(kOtherModelList, 2)},
        {L"TAVO JYT27Q", L"S2", 130, L"2 - TAVO JYT27Q", forMonitor(kWideModelList, 2)},
        {L"TAVO JYT27Q", L"S2", 132, L"2 - TAVO JYT27Q", full},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name + L" " + std::to_wstring(test.appKey));
        // Screens are replaced between cases without restarting, and each openPopup builds a new
        // menu from them.
        displays().setScreens({namedScreen(1, L"DELL U2723QE", L"J42"), namedScreen(2, test.name, test.serial)});
        // A case with no key erases the entry, so the previous case's key does not carry over.
        if (test.appKey != 0)
            test::AppKeyDdc::appKeys()[0x20001] = test.appKey;
        else
            test::AppKeyDdc::appKeys().erase(0x20001);
        const sim::ShownMenu shown = openPopup();
        ASSERT_FALSE(shown.entries.empty());
        const std::vector<MenuEntry>& monitors = shown.entries[0].entries;
        EXPECT_EQ(lines(monitors), (std::vector<std::wstring>{L"1 - DELL U2723QE >", test.caption + L" >"}));
        ASSERT_EQ(monitors.size(), 2u);
        std::vector<uint32_t> first = forMonitor(kFullList, 1);
        first.push_back(kCustomise);
        EXPECT_EQ(pictureCommands(monitors[0].entries), first);
        EXPECT_EQ(pictureCommands(monitors[1].entries), test.layouts);
        // Layout 1 on monitor 2 is 13314 + 60.
        EXPECT_EQ(checkedCommands(monitors[1].entries), std::vector<uint32_t>{13374});
    }
}

TEST_F(TwoMonitorMenuTest, ACommercialDisplayLeavesOnlyExit)
{
    // A maker value is given for the second screen. The popup must then hold nothing but Exit.
    startWithSecond(L"QXM32", L"C1", L"KWZ");
    EXPECT_EQ(lines(openPopup().entries), std::vector<std::wstring>{L"Exit=13614"});
}

TEST_F(TwoMonitorMenuTest, ADisabledPartitionOffersOnlyToEnableIt)
{
    startWithSecond(L"TAVO JYT27Q", L"S2");
    // A disabled partition shows only Enable, a separator and Exit. Choosing Enable through the
    // posted notification must turn the partition back on.
    partition().setEnabled(false);
    EXPECT_EQ(lines(openPopup().entries), (std::vector<std::wstring>{L"Enable Partition=13618", L"-", L"Exit=13614"}));
    menus().chooseCommand(kEnable);
    PostMessageW(VMK::DPPluginWindow, kPopupMessage, 0, WM_RBUTTONDOWN);
    EXPECT_TRUE(waitUntil([this] { return partition().isEnabled(); }));
}

// The centre pixel of a bitmap.
uint32_t centreOf(HBITMAP bitmap)
{
    uint32_t centre = 0;
    // The bitmap is selected into a memory DC to read its pixels. The previous object is restored
    // before the DC is deleted, so the bitmap is free again afterwards.
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, bitmap);
    win32::gdi::withSelectedBitmap(dc, [&](win32::gdi::Bitmap& pixels) {
        // Row height/2, column width/2; a 16x16 bitmap gives index 8 * 16 + 8 = 136.
        centre = pixels.pixels.at(static_cast<size_t>(pixels.height / 2 * pixels.width + pixels.width / 2));
    });
    SelectObject(dc, previous);
    DeleteDC(dc);
    return centre;
}

class WindowListTest : public TwoMonitorMenuTest {
protected:
    // A visible window of a program of its own.
    HWND addWindow(const std::wstring& image, const std::wstring& title, bool ownIcon = false, bool hung = false,
                   const std::wstring& className = L"EditorFrame")
    {
        // Each window gets its own process, so marking it hung affects that window alone.
        sim::Desktop& desktop = machine().component<sim::Desktop>();
        const uint32_t process = desktop.startProcess(image);
        sim::WindowDescription window;
        window.processId = process;
        window.className = className;
        window.title = title;
        window.style = WS_OVERLAPPEDWINDOW;
        window.rect = {100, 100, 600, 500};
        window.visible = true;
        // Red small icon of the window's own, as tested in the first case.
        if (ownIcon)
            window.smallIcon = sim::ResourceFile::solidImage(16, 0xFFFF0000);
        const HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(desktop.createWindow(window)));
        if (hung)
            desktop.setHung(process, true);
        return handle;
    }
    // A program file whose first icon is green.
    void installProgram(const std::wstring& image)
    {
        sim::ResourceFile resources;
        // The program file's icon 1 is a solid green 32x32 image.
        resources.addIcon(1, sim::ResourceFile::solidImage(32, 0xFF00FF00));
        ASSERT_TRUE(machine().component<sim::Disk>().writeFile(image, resources.bytes()));
    }
};

TEST_F(WindowListTest, EachListedWindowCarriesItsHandleAndIcon)
{
    // Only the viewer's program file is written, so the ghost window has neither its own icon nor
    // one from its program.
    installProgram(L"C:\\Apps\\viewer.exe");
    const HWND painter = addWindow(L"C:\\Apps\\painter.exe", L"Painter", true);
    const HWND viewer = addWindow(L"C:\\Apps\\viewer.exe", L"Viewer");
    const HWND ghost = addWindow(L"C:\\Apps\\gone.exe", L"Ghost");
    addWindow(L"C:\\Apps\\stuck.exe", L"Stuck", false, true);
    addWindow(L"C:\\Apps\\blank.exe", L"");
    // Windows are created before start so the list sees all of them.
    startWithSecond(L"TAVO JYT27Q", L"S2");

    VMK::DPMenu builder;
    const HMENU menu = CreatePopupMenu();
    // dismissNext closes the tracked popup without a choice, so TrackPopupMenuEx returns and the
    // recorded popup can be read.
    builder.appendWindowsSubmenu(menu, VMK::DPMenu::kWithWindowList | VMK::DPMenu::kWithWindowIcons);
    menus().dismissNext();
    TrackPopupMenuEx(menu, TPM_RETURNCMD | TPM_NONOTIFY, 0, 0, VMK::DPPluginWindow, nullptr);
    const std::vector<sim::ShownMenu> shown = menus().shown();
    ASSERT_EQ(shown.size(), 1u);
    const MenuEntry* list = sim::PopupMenus::find(shown[0].entries, {L"Find Windows"});
    ASSERT_NE(list, nullptr);
    std::map<std::wstring, const MenuEntry*> byTitle;
    for (const MenuEntry& entry : list->entries)
        byTitle[entry.text] = &entry;
    // The hung window and the untitled one must be left out.
    EXPECT_EQ(byTitle.count(L"Stuck"), 0u);
    EXPECT_EQ(byTitle.count(L""), 0u);
    ASSERT_EQ(byTitle.count(L"Painter"), 1u);
    ASSERT_EQ(byTitle.count(L"Viewer"), 1u);
    ASSERT_EQ(byTitle.count(L"Ghost"), 1u);
    uint32_t expectedCommand = kFirstWindow;
    // Commands run consecutively from kFirstWindow in list order. Each icon is both the checked
    // and unchecked mark, and no item is checked.
    for (const MenuEntry& entry : list->entries) {
        EXPECT_EQ(entry.command, expectedCommand++);
        EXPECT_NE(entry.checkedBitmap, 0u) << entry.text;
        EXPECT_EQ(entry.checkedBitmap, entry.uncheckedBitmap) << entry.text;
        EXPECT_FALSE(entry.checked);
    }
    EXPECT_EQ(byTitle[L"Painter"]->data, reinterpret_cast<uintptr_t>(painter));
    EXPECT_EQ(byTitle[L"Viewer"]->data, reinterpret_cast<uintptr_t>(viewer));
    EXPECT_EQ(byTitle[L"Ghost"]->data, reinterpret_cast<uintptr_t>(ghost));
    // Its own icon, its program's icon, the system's application icon.
    EXPECT_EQ(centreOf(reinterpret_cast<HBITMAP>(byTitle[L"Painter"]->checkedBitmap)), 0xFFFF0000u);
    EXPECT_EQ(centreOf(reinterpret_cast<HBITMAP>(byTitle[L"Viewer"]->checkedBitmap)), 0xFF00FF00u);
    const uint32_t fallback = centreOf(reinterpret_cast<HBITMAP>(byTitle[L"Ghost"]->checkedBitmap));
    EXPECT_NE(fallback, 0xFFFF0000u);
    EXPECT_NE(fallback, 0xFF00FF00u);

    // Choosing the viewer brings it to the front.
    SendMessageW(VMK::DPPluginWindow, WM_COMMAND, byTitle[L"Viewer"]->command, 0);
    EXPECT_TRUE(waitUntil([viewer] { return GetForegroundWindow() == viewer; }));
    DestroyMenu(menu);
}

TEST_F(WindowListTest, AWindowCommandWithoutItsSubmenuDoesNothing)
{
    const HWND painter = addWindow(L"C:\\Apps\\painter.exe", L"Painter");
    const HWND viewer = addWindow(L"C:\\Apps\\viewer.exe", L"Viewer");
    startWithSecond(L"TAVO JYT27Q", L"S2");
    SetForegroundWindow(painter);
    // The tray's own menu is the current one: it has no "Find Windows".
    VMK::TrayMenu tray;
    VMK::TrayMenuFacts facts;
    facts.brandMonitorCount = 1;
    ASSERT_NE(tray.build(facts, true), nullptr);
    EXPECT_EQ(VMK::currentPartitionMenu(), tray.handle());
    for (UINT command = kFirstWindow; command < kFirstWindow + 3; ++command)
        SendMessageW(VMK::DPPluginWindow, WM_COMMAND, command, 0);
    // A layout command queued behind them has run once they would have.
    SendMessageW(VMK::DPPluginWindow, WM_COMMAND, 13344, 0);
    ASSERT_TRUE(waitUntil([this] { return partition().getLayout(1) == 1; }));
    EXPECT_EQ(GetForegroundWindow(), painter);
    EXPECT_NE(GetForegroundWindow(), viewer);
}

TEST_F(WindowListTest, OpeningTheTrayMenuAgainAndAgainKeepsTheHandleCounts)
{
    addWindow(L"C:\\Apps\\painter.exe", L"Painter", true);
    installProgram(L"C:\\Apps\\viewer.exe");
    addWindow(L"C:\\Apps\\viewer.exe", L"Viewer");
    startWithSecond(L"TAVO JYT27Q", L"S2");
    VMK::TrayMenu tray;
    VMK::TrayMenuFacts facts;
    facts.brandMonitorCount = 1;
    ASSERT_NE(tray.build(facts, true), nullptr);
    // The baseline is taken after a first build, so anything the menu keeps across builds is
    // already counted; 199 more builds must leave both counts unchanged.
    const DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    const DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int opening = 1; opening < 200; ++opening)
        ASSERT_NE(tray.build(facts, true), nullptr);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS), gdi);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), user);
}

// The windows of the title-bar button's class titled as buttons.
std::vector<HWND> buttons()
{
    std::vector<HWND> found;
    HWND window = nullptr;
    // With a null parent FindWindowExW walks top-level windows, starting after the previous match
    // each time.
    while ((window = FindWindowExW(nullptr, window, VMK::DPMenuBar::kClassName, VMK::DPMenuBar::kButtonTitle)))
        found.push_back(window);
    return found;
}

TEST_F(WindowListTest, TheTitleBarButtonIsMadeOncePerTargetAndOpensThePopup)
{
    const HWND painter = addWindow(L"C:\\Apps\\painter.exe", L"Painter");
    const HWND drawing = addWindow(L"C:\\Apps\\acad.exe", L"Drawing1 - AutoCAD 2024");
    startWithSecond(L"TAVO JYT27Q", L"S2");
    // Targets are set through the message-only window of the button's class.
    const HWND messages = FindWindowExW(HWND_MESSAGE, nullptr, VMK::DPMenuBar::kClassName, nullptr);
    ASSERT_NE(messages, nullptr);
    EXPECT_TRUE(buttons().empty());

    // A new target answers 1 and makes a button; the same target again answers 0 and makes none.
    EXPECT_EQ(SendMessageW(messages, VMK::DPMenuBar::kTargetMessage, reinterpret_cast<WPARAM>(painter), 0), 1);
    EXPECT_EQ(SendMessageW(messages, VMK::DPMenuBar::kTargetMessage, reinterpret_cast<WPARAM>(painter), 0), 0);
    std::vector<HWND> made = buttons();
    ASSERT_EQ(made.size(), 1u);
    const HWND first = made[0];
    EXPECT_EQ(GetWindow(first, GW_OWNER), painter);
    // The first button is owned by its target, does not activate, is layered and a tool window,
    // and is not topmost.
    EXPECT_EQ(GetWindowLongW(first, GWL_EXSTYLE) & (WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST),
              WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TOOLWINDOW);

    // Another target replaces the button; a drawing program's gets one of its own on top.
    EXPECT_EQ(SendMessageW(messages, VMK::DPMenuBar::kTargetMessage, reinterpret_cast<WPARAM>(drawing), 0), 1);
    made = buttons();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(GetWindow(made[0], GW_OWNER), nullptr);
    EXPECT_TRUE(GetWindowLongW(made[0], GWL_EXSTYLE) & WS_EX_TOPMOST);

    // A right click opens the partition's popup; its choice reaches the plug-in window.
    partition().setLayout(1, 1);
    menus().chooseCommand(13343);
    // A right click on the button opens the popup, owned by the button and right-aligned. The
    // chosen 13343 then sets layout 0 on monitor 1.
    SendMessageW(made[0], WM_RBUTTONDOWN, 0, 0);
    const std::vector<sim::ShownMenu> shown = menus().shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].owner, reinterpret_cast<uintptr_t>(made[0]));
    EXPECT_EQ(shown[0].flags, static_cast<uint32_t>(TPM_RIGHTALIGN));
    EXPECT_EQ(lines(shown[0].entries).front(), L"Desktop Partition >");
    EXPECT_TRUE(waitUntil([this] { return partition().getLayout(1) == 0; }));

    // Over the maker's picture-in-picture player the popup opens upwards.
    const HWND player = addWindow(L"C:\\Apps\\player.exe", L"Player", false, false, L"vmklm_pipWndClass");
    EXPECT_EQ(SendMessageW(messages, VMK::DPMenuBar::kTargetMessage, reinterpret_cast<WPARAM>(player), 0), 1);
    made = buttons();
    ASSERT_EQ(made.size(), 1u);
    menus().dismissNext();
    SendMessageW(made[0], WM_RBUTTONDOWN, 0, 0);
    EXPECT_EQ(menus().shown().back().flags, static_cast<uint32_t>(TPM_BOTTOMALIGN));
}

// The partition's job threads stand in for a window thread that has stopped.
class StoppedWindowThread : public test::PartitionDefaults {
public:
    // The thread is started and stopped at once, so jobs posted to it give the button a thread
    // that no longer runs.
    StoppedWindowThread()
    {
        thread.start();
        thread.stop(-1);
    }
    bool postJob2(std::shared_ptr<VMK::IVMKJob>* job, std::shared_ptr<VMK::WorkOperation>* token, int mode) override
    {
        VMK::Delegate delegate(*job);
        thread.post(mode, &delegate, token);
        // Success is reported only when a token came back.
        return token != nullptr && *token != nullptr;
    }
    VMK::VMKThread thread;
};

// A window thread busy with an earlier job until the test lets it go, as a loaded one is.
class BusyWindowThread : public test::PartitionDefaults {
public:
    BusyWindowThread()
    {
        thread.start();
        // This first job blocks on the release event, keeping the thread busy until the test lets
        // it go.
        std::shared_ptr<VMK::IVMKJob> busy = std::make_shared<VMK::CallJob>([this] { WaitForSingleObject(release, INFINITE); });
        postJob2(&busy, nullptr, VMK::IVMKThread::kPostPriority);
    }
    ~BusyWindowThread() override
    {
        // The event is set before stop so the blocked job can return; the handle is closed only
        // after the thread has ended.
        SetEvent(release);
        thread.stop(-1);
        CloseHandle(release);
    }
    bool postJob2(std::shared_ptr<VMK::IVMKJob>* job, std::shared_ptr<VMK::WorkOperation>* token, int mode) override
    {
        VMK::Delegate delegate(*job);
        std::shared_ptr<VMK::WorkOperation> taken;
        thread.post(mode, &delegate, &taken);
        if (token != nullptr)
            *token = taken;
        return taken != nullptr;
    }
    // Lets the thread go and returns once every job posted so far has run.
    void finishJobs()
    {
        SetEvent(release);
        std::shared_ptr<VMK::IVMKJob> last = std::make_shared<VMK::CallJob>([] {});
        std::shared_ptr<VMK::WorkOperation> token;
        // Posted at the same priority as the blocking job and waited on for up to 60000 ms.
        ASSERT_TRUE(postJob2(&last, &token, VMK::IVMKThread::kPostPriority));
        token->wait(60000);
    }
    // Manual reset and initially clear: once set, every later wait passes at once.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    VMK::VMKThread thread;
};

class MenuWithoutProductTest : public test::MachineTest {};

TEST_F(MenuWithoutProductTest, TheButtonAnswersNoWindowWhenTheWindowThreadHasStopped)
{
    StoppedWindowThread partition;
    VMK::DPMenuBar bar(&partition);
    // Preset to a non-null value so a null result proves create wrote it. create is called from a
    // separate thread.
    HWND made = reinterpret_cast<HWND>(uintptr_t{1});
    std::thread caller([&] { made = bar.create(); });
    caller.join();
    EXPECT_EQ(made, nullptr);
    EXPECT_EQ(bar.messageWindow(), nullptr);
}

TEST_F(MenuWithoutProductTest, AButtonGoneBeforeItsWindowThreadCameToItLeavesNoWindow)
{
    BusyWindowThread partition;
    // An optional lets the bar be destroyed while its creation job is still waiting on the busy
    // thread.
    std::optional<VMK::DPMenuBar> bar(std::in_place, &partition);
    EXPECT_EQ(bar->create(), nullptr) << "the window thread is busy past the creation's wait";
    bar.reset();
    // The creation runs now, on what the button left to it, and the windows end there after it.
    partition.finishJobs();
    // After the late job has run, no message-only window of the button's class remains.
    EXPECT_EQ(FindWindowExW(HWND_MESSAGE, nullptr, VMK::DPMenuBar::kClassName, nullptr), nullptr);
}

TEST_F(MenuWithoutProductTest, WithoutAProductThereIsNoSwitchAndNoCrash)
{
    const HWND window = CreateWindowExW(0, L"STATIC", L"stand-in", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    VMK::DPPluginWindow = window;
    VMK::DPMenu builder;
    const HMENU menu = CreatePopupMenu();
    builder.appendPartitionSubmenu(menu);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    builder.appendWindowList(menu, kFirstWindow, true);
    EXPECT_EQ(GetMenuItemCount(menu), 0);
    // A single layout's item: the row's command after the base, no check marks at the position given.
    ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 1, L"first"));
    // The first item is given a checked mark so the test can see that the later append leaves its
    // unchecked mark empty.
    ASSERT_TRUE(SetMenuItemBitmaps(menu, 0, MF_BYPOSITION, reinterpret_cast<HBITMAP>(uintptr_t{8}), nullptr));
    // Base 60 with layout 1 gives 13314 + 60 = 13374, checked and drawn as a bitmap. Layout 11 has
    // no row, so nothing is appended.
    builder.appendLayoutItem(menu, 60, 1, 0, MF_CHECKED);
    builder.appendLayoutItem(menu, 60, 11, 0, 0); // no row: nothing
    ASSERT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(menu, 1), 13374u);
    EXPECT_EQ(GetMenuState(menu, 1, MF_BYPOSITION) & (MF_CHECKED | MF_BITMAP), static_cast<UINT>(MF_CHECKED | MF_BITMAP));
    MENUITEMINFOW marks{};
    marks.cbSize = sizeof(marks);
    marks.fMask = MIIM_CHECKMARKS;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 0, TRUE, &marks));
    EXPECT_EQ(marks.hbmpUnchecked, nullptr);
    DeleteMenu(menu, 1, MF_BYPOSITION);
    DeleteMenu(menu, 0, MF_BYPOSITION);
    // Built while the plug-in window is set, the popup holds only a separator and Exit.
    const HMENU popup = builder.createPopupMenu(window);
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(GetMenuItemCount(popup), 2); // a separator and "Exit"
    EXPECT_EQ(GetMenuItemID(popup, 1), kExit);
    DestroyMenu(popup);
    DestroyMenu(menu);
    // With the plug-in window cleared, createPopupMenu returns null.
    VMK::DPPluginWindow = nullptr;
    // Without the partition's window nothing is built at all.
    EXPECT_EQ(builder.createPopupMenu(window), nullptr);
    DestroyWindow(window);
}

TEST(LayoutRowsTest, TheExtendedTableAndTheModelLists)
{
    VMK::LayoutMenuRow row{};
    // Layout 30 maps to 13336 and layout 10 to 13323. Layout 11 has no row.
    ASSERT_TRUE(VMK::findLayoutRow(30, row));
    EXPECT_EQ(row.command, 13336);
    ASSERT_TRUE(VMK::findLayoutRow(10, row));
    EXPECT_EQ(row.command, 13323);
    EXPECT_FALSE(VMK::findLayoutRow(11, row));
    // "KZP" counts only where the lists are not told apart by "JYT" alone.
    EXPECT_EQ(VMK::modelLayoutRows(L"2 - TAVO KZP32(1)").size(), 19u);
    EXPECT_EQ(VMK::modelLayoutRows(L"2 - TAVO KZP32(1)", true).size(), 13u);
    EXPECT_EQ(VMK::modelLayoutRows(L"JYT", true).size(), 19u);
}

} // namespace
