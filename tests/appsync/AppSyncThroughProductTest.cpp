// The application-sync plug-in as the program builds it, with the real DDC/CI and displays
// plug-ins, on the application-sync machine whose left and right monitors are the brand's
// application-key monitors.
#include "support/AppSyncMachine.h"
#include "support/DdcWrites.h"
#include "support/WaitUntil.h"

#include "displays/StandInHiddenWindow.h"

#include <AppSyncPlugin_TAVO.h>
#include <AppSyncStore.h>
#include <IDisplay.h>
#include <Product.h>

#include <ProgramWindows.h>

#include <sim/Clock.h>
#include <sim/Disk.h>
#include <sim/I2cBus.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/NotificationArea.h>

#include <objbase.h>
#include <gdiplus.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cwchar>
#include <optional>

namespace {

class AppSyncThroughProductTest : public test::AppSyncMachineTest {
protected:
    explicit AppSyncThroughProductTest(std::string description = test::appSyncBrandMachineDescription())
        : AppSyncMachineTest(kFast, std::move(description))
    {
        hidden = std::make_unique<test::StandInHiddenWindow>();
        app = std::make_unique<test::StandInApp>(hidden->window());
        product = std::make_unique<VMK::Product>(app.get(), nullptr);
        hidden->setProduct(product.get());
        product->start();
        plugin = dynamic_cast<VMK::AppSyncPlugin_TAVO*>(product->getPlugin(VMK::kAppSyncPluginId));
        EXPECT_NE(plugin, nullptr);
        EXPECT_TRUE(test::waitUntil([this] { return plugin && plugin->getState() == VMK::kPluginRunning; }));
    }
    ~AppSyncThroughProductTest() override
    {
        hidden->setProduct(nullptr);
        product->stop();
    }

    // The values of VCP 0xDC (colour mode) the monitor was sent.
    static std::vector<int> modesWritten(const std::string& id) { return test::vcpValuesSent(id, 0xDC); }
    void showDisplayOnPage(DWORD display)
    {
        auto* displays = dynamic_cast<VMK::IDisplay*>(product->getPlugin(VMK::kDisplaysPluginId));
        displays->setCurrentDisplay(display);
        ASSERT_TRUE(test::waitUntil([&] {
            VMK::DisplayInfo info;
            std::wstring uid;
            displays->getDisplayInfo(display, info);
            displays->getUid(info, uid);
            return VMK::AppSyncStore::existing()->getContext() == uid;
        }));
    }
    void store(const std::wstring& key, const std::wstring& name, const std::wstring& action)
    {
        plugin->addApp(name, key);
        VMK::AppTuningRecord found;
        ASSERT_TRUE(VMK::AppSyncStore::existing()->findRecord(VMK::AppID(key, name, L"", 0, 0), found));
        plugin->setAppAction(found.id, action, 0);
    }
    void inFront(HWND window)
    {
        bringToFront(window);
        product->fireSystemEvent(6, nullptr);
    }

    std::unique_ptr<test::StandInHiddenWindow> hidden;
    std::unique_ptr<test::StandInApp> app;
    std::unique_ptr<VMK::Product> product;
    VMK::AppSyncPlugin_TAVO* plugin = nullptr;
};

TEST_F(AppSyncThroughProductTest, TheModeReachesOnlyTheMonitorTheWindowLiesOn)
{
    showDisplayOnPage(test::kRightDisplay);
    store(test::kPainterImage, L"Painter", L"Racing");
    const HWND painter = window(L"PainterFrame", L"sketch.png - Painter");
    desktop().moveWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(painter)), {4000, 100, 4800, 700});
    inFront(painter);
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("right").empty(); }));
    EXPECT_EQ(modesWritten("right"), std::vector<int>{17});
    EXPECT_TRUE(modesWritten("left").empty());
}

TEST_F(AppSyncThroughProductTest, TheDesktopRestoresEveryApplicationKeyMonitor)
{
    ASSERT_TRUE(plugin->setRestoreEnabled(true));
    ASSERT_TRUE(plugin->setRestoreAction(0, L"FPS"));
    inFront(window(L"Progman"));
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("left").empty() && !modesWritten("right").empty(); }));
    EXPECT_EQ(modesWritten("left"), std::vector<int>{19});
    EXPECT_EQ(modesWritten("right"), std::vector<int>{19});
}

// The middle monitor is an application-key monitor too, with the same action stored for it:
// a window that only touches it would write there.
class AppSyncThreeMonitorsTest : public AppSyncThroughProductTest {
protected:
    AppSyncThreeMonitorsTest() : AppSyncThroughProductTest(test::appSyncBrandMachineDescription(true)) {}
};

TEST_F(AppSyncThreeMonitorsTest, AWindowExactlyFillingTheLeftMonitorChangesOnlyThatOne)
{
    for (const DWORD display : {test::kMiddleDisplay, test::kLeftDisplay}) {
        showDisplayOnPage(display);
        store(test::kPainterImage, L"Painter", L"Racing");
    }
    const HWND painter = window(L"PainterFrame", L"sketch.png - Painter");
    const auto handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(painter));
    desktop().moveWindow(handle, {0, 0, 1920, 1080});
    inFront(painter);
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("left").empty(); }));
    // One pixel further it lies on the middle monitor as well, which then gets the new action
    // alone: it had none from the first poll.
    for (const DWORD display : {test::kMiddleDisplay, test::kLeftDisplay}) {
        showDisplayOnPage(display);
        store(test::kPainterImage, L"Painter", L"FPS");
    }
    desktop().moveWindow(handle, {0, 0, 1921, 1080});
    product->fireSystemEvent(11, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("middle").empty() && modesWritten("left").size() >= 2; }));
    EXPECT_EQ(modesWritten("left"), (std::vector<int>{17, 19}));
    EXPECT_EQ(modesWritten("middle"), std::vector<int>{19});
    EXPECT_TRUE(modesWritten("right").empty());
}

TEST_F(AppSyncThroughProductTest, APackagedApplicationWhoseWindowComesLateIsAppliedWithinASecond)
{
    showDisplayOnPage(test::kLeftDisplay);
    store(L"c:\\program files\\windowsapps\\contoso.calculator_1.2.3.0_x64__8wekyb3d8bbwe\\calculator.exe",
          L"Contoso Calculator", L"Racing");
    const HWND frame = window(L"ApplicationFrameWindow", L"Pending");
    const auto frameHandle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(frame));
    desktop().moveWindow(frameHandle, {200, 300, 600, 600});
    // Stepped machine time: what is measured does not depend on how fast the host runs.
    sim::Clock& clock = machine().clock();
    clock.setStepped(true);
    inFront(frame);
    // The frame is looked at when it comes in front and every second after: the window appears
    // just after the second look, the longest wait there can be.
    Sleep(2001);

    // Read before the window is made: it exists from some moment inside the call, and machine
    // time may move on within it.
    const uint64_t appearedUs = clock.nowUs();
    showCalculatorIn(frame, {200, 330, 600, 600});
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("left").empty(); }));
    clock.setStepped(false);
    EXPECT_EQ(modesWritten("left"), std::vector<int>{17});
    uint64_t writtenUs = 0;
    for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus("left").log()) {
        if (transaction.direction == sim::I2cTransaction::Direction::Write && transaction.bytes.size() == 7 &&
            transaction.bytes[2] == 0x03 && transaction.bytes[3] == 0xDC)
            writtenUs = transaction.timeUs;
    }
    EXPECT_GE(writtenUs, appearedUs);
    // The next look, a second after the last; the write then waits at most for a read of another
    // monitor under way on the DDC thread (the pivot plug-in reads orientations every 2.5 s): its
    // reply 40 ms after the request, then the 80 ms rest Windows' monitor API is given after each.
    EXPECT_LE(writtenUs - appearedUs, 1000000u + 120000u);
}

TEST_F(AppSyncThroughProductTest, TheIconsAreWrittenAsPngFilesInTheCommonApplicationDataFolder)
{
    // The application core starts GDI+ for the program.
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR gdiplus = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr), Gdiplus::Ok);
    store(test::kPainterImage, L"Painter", L"Racing");
    plugin->notifySettingChanged();
    wchar_t common[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common), S_OK);
    std::wstring storage;
    product->getFolder(VMK::IStorage::kCommonDataFolder, storage);
    const std::wstring folder = storage + L"\\appsync_icons";
    EXPECT_EQ(folder.rfind(common, 0), 0u);
    EXPECT_EQ(folder.substr(folder.size() - std::wcslen(L"\\Tavo\\appsync_icons")), L"\\Tavo\\appsync_icons");
    const std::wstring icon = folder + L"\\Painter.png";
    // Read once written in full (the page reads it only once told, after the export).
    std::optional<std::vector<uint8_t>> bytes;
    ASSERT_TRUE(test::waitUntil([&] {
        bytes = machine().component<sim::Disk>().readFile(icon);
        return bytes && bytes->size() > 8 && bytes->back() == 0x82; // the end chunk's last byte
    }));
    EXPECT_EQ(std::vector<uint8_t>(bytes->begin(), bytes->begin() + 4), (std::vector<uint8_t>{0x89, 'P', 'N', 'G'}));
    Gdiplus::GdiplusShutdown(gdiplus);
}

} // namespace

namespace {

TEST_F(AppSyncThroughProductTest, TheUserIsToldOfTheChangeFromOneApplicationToTheNext)
{
    // The program's tray icon, on the hidden window's thread as the program has it.
    hidden->run([this] {
        NOTIFYICONDATAW icon{};
        icon.cbSize = sizeof(icon);
        icon.hWnd = hidden->window();
        icon.uID = 128;
        Shell_NotifyIconW(NIM_ADD, &icon);
    });
    VMK::g_hiddenWindow = hidden->window();
    showDisplayOnPage(test::kLeftDisplay);
    store(test::kPainterImage, L"Painter", L"Racing");
    store(L"#dllhost.exe#one", L"One", L"FPS"); // a host window is named by its title
    inFront(window(L"PainterFrame", L"sketch.png - Painter"));
    ASSERT_TRUE(test::waitUntil([&] { return modesWritten("left").size() == 1; }));
    inFront(window(L"ViewerFrame", L"Viewer - One"));
    ASSERT_TRUE(test::waitUntil([&] { return modesWritten("left").size() == 2; }));
    EXPECT_EQ(modesWritten("left"), (std::vector<int>{17, 19}));
    // The notice follows the write, through the hidden window's thread.
    sim::NotificationArea& tray = machine().component<sim::NotificationArea>();
    ASSERT_TRUE(test::waitUntil([&] { return !tray.balloons().empty(); }));
    std::vector<std::wstring> texts;
    for (const sim::Balloon& balloon : machine().component<sim::NotificationArea>().balloons())
        texts.push_back(balloon.text);
    EXPECT_EQ(texts, std::vector<std::wstring>{L"Racing -> FPS"});
    VMK::g_hiddenWindow = nullptr;
}

// The program's own machine: the DELL takes no per-application colour modes.
class AppSyncOnDefaultMachineTest : public test::MachineTest {};

TEST_F(AppSyncOnDefaultMachineTest, RunsAndWritesNothing)
{
    test::StandInHiddenWindow hidden;
    test::StandInApp app(hidden.window());
    VMK::Product product(&app, nullptr);
    hidden.setProduct(&product);
    product.start();
    VMK::IPlugin* plugin = product.getPlugin(VMK::kAppSyncPluginId);
    ASSERT_NE(plugin, nullptr);
    EXPECT_TRUE(test::waitUntil([plugin] { return plugin->getState() == VMK::kPluginRunning; }));
    product.fireSystemEvent(6, nullptr);
    auto* appSync = dynamic_cast<VMK::IAppSync*>(plugin);
    ASSERT_NE(appSync, nullptr);
    std::list<std::wstring> modes;
    EXPECT_FALSE(appSync->getActionValues(0, modes)) << "no application-key monitor";
    for (const std::string id : {"dell-s2817q", "aoc-2270w"}) {
        EXPECT_TRUE(test::vcpValuesSent(id, 0xDC).empty()) << id;
    }
    hidden.setProduct(nullptr);
    product.stop();
}

} // namespace
