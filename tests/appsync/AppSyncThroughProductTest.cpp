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

#include <sim/NotificationArea.h>

#include <shellapi.h>

namespace {

class AppSyncThroughProductTest : public test::AppSyncMachineTest {
protected:
    AppSyncThroughProductTest() : AppSyncMachineTest(kFast, test::appSyncBrandMachineDescription())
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
    plugin->setRestoreEnabled(true);
    ASSERT_TRUE(plugin->setRestoreAction(0, L"FPS"));
    inFront(window(L"Progman"));
    ASSERT_TRUE(test::waitUntil([&] { return !modesWritten("left").empty() && !modesWritten("right").empty(); }));
    EXPECT_EQ(modesWritten("left"), std::vector<int>{19});
    EXPECT_EQ(modesWritten("right"), std::vector<int>{19});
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
