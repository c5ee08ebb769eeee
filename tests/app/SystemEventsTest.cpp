// What reaches the product's subscribers as system events: broadcasts, hotkeys, device
// notifications and commands of the hidden window, and the window events of other programs.
#include "AppFixture.h"

#include <IExecute.h>
#include <IProduct.h>

#include <dbt.h>

namespace {

using test::AppTest;
using test::CallJob;
using test::RunningInstance;
using test::SystemEventRecorder;

const sim::DeviceInterface kUsbStick{
    sim::Guid{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}},
    L"\\\\?\\USB#VID_0781&PID_5567#4C530001#{a5dcbf10-6530-11d2-901f-00c04fb951ed}"};

class SystemEventsTest : public AppTest {
public:
    // Real speed: the move/size rule is about 100 ms of machine time.
    SystemEventsTest() : AppTest(1.0) {}

    void SetUp() override
    {
        instance_ = std::make_unique<RunningInstance>(L"startup_folder");
        ASSERT_TRUE(instance_->waitUntilRunning());
        recorder_.subscribeAll(instance_->app()->product());
    }

    void TearDown() override { instance_.reset(); }

    HWND hidden() { return instance_->window(); }

    // Sends to the hidden window from this thread; handled before the call returns.
    void send(UINT message, WPARAM wParam, LPARAM lParam) { SendMessageW(hidden(), message, wParam, lParam); }

    // What `inject` fired, up to a setting change sent afterwards as a marker.
    std::vector<int> firedBy(const std::function<void()>& inject)
    {
        recorder_.clear();
        inject();
        send(WM_SETTINGCHANGE, 0, 0);
        EXPECT_TRUE(recorder_.waitFor(15));
        std::vector<int> ids = recorder_.ids();
        ids.pop_back();
        return ids;
    }

    std::unique_ptr<RunningInstance> instance_;
    SystemEventRecorder recorder_;
};

TEST_F(SystemEventsTest, WindowMessagesBecomeTheirNumbers)
{
    struct Case {
        const char* what;
        std::function<void(SystemEventsTest&)> inject;
        std::vector<int> expected;
    };
    const std::vector<Case> cases{
        {"display change", [](SystemEventsTest& t) { t.desktop().broadcast(sim::SystemBroadcast::displayChange(32, 1920, 1080)); }, {1}},
        {"power", [](SystemEventsTest& t) { t.desktop().powerEvent(sim::PowerEvent::ResumeAutomatic); }, {3}},
        {"DPI", [](SystemEventsTest& t) { t.desktop().broadcast(sim::SystemBroadcast::dpiChange(144)); }, {4}},
        {"session", [](SystemEventsTest& t) { t.send(WM_WTSSESSION_CHANGE, 7, 1); }, {2}},
        {"application message", [](SystemEventsTest& t) { t.send(4025, 0, 0); t.send(4124, 0, 0); t.send(4125, 0, 0); }, {5, 5}},
        {"partition command", [](SystemEventsTest& t) { t.send(WM_COMMAND, 0x3500, 0); }, {17}},
        {"partition range edges",
         [](SystemEventsTest& t) {
             for (WPARAM command : {0x33FF, 0x3400, 0x3720, 0x3721})
                 t.send(WM_COMMAND, command, 0);
         },
         {17, 17}},
        {"own command", [](SystemEventsTest& t) { t.send(WM_COMMAND, 3269, 0); t.send(WM_COMMAND, 0x3721, 0); }, {}},
        {"USB arrival", [](SystemEventsTest& t) { t.desktop().deviceInterfaceArrived(kUsbStick); }, {19, 22}},
        {"USB removal", [](SystemEventsTest& t) { t.desktop().deviceInterfaceRemoved(kUsbStick); }, {20, 23}},
        {"devices changed", [](SystemEventsTest& t) { t.desktop().broadcast(sim::SystemBroadcast::devicesChanged()); }, {}},
        {"volume arrival",
         [](SystemEventsTest& t) {
             // DEV_BROADCAST_VOLUME: drive E: arrived.
             struct {
                 DEV_BROADCAST_HDR header;
                 DWORD unitMask;
                 WORD flags;
             } volume{};
             volume.header.dbch_size = sizeof(volume);
             volume.header.dbch_devicetype = DBT_DEVTYP_VOLUME;
             volume.unitMask = 1u << 4;
             t.send(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&volume));
         },
         {}},
        {"session end asked", [](SystemEventsTest& t) { t.send(WM_QUERYENDSESSION, 0, 0); }, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(firedBy([&] { c.inject(*this); }), c.expected) << c.what;
}

TEST_F(SystemEventsTest, ACommandFromAnAcceleratorReachesTheSameSubscribersAsFromAMenu)
{
    // WM_COMMAND carries the command in its low word and its source in the high word: 0 for a
    // menu, 1 for an accelerator. Posted, as menus and accelerators deliver them, with a posted
    // marker behind them so that all of them have been handled when it arrives.
    const std::vector<std::pair<WPARAM, std::vector<int>>> commands{
        {0x3400, {17}}, {0x3500, {17}}, {0x3720, {17}}, {0x33FF, {}}, {0x3721, {}}, {3269, {}}};
    for (const WORD source : {0, 1}) {
        for (const auto& [command, expected] : commands) {
            recorder_.clear();
            ASSERT_TRUE(PostMessageW(hidden(), WM_COMMAND, MAKEWPARAM(command, source), 0));
            ASSERT_TRUE(PostMessageW(hidden(), WM_SETTINGCHANGE, 0, 0));
            ASSERT_TRUE(recorder_.waitFor(15));
            std::vector<int> ids = recorder_.ids();
            ids.pop_back();
            EXPECT_EQ(ids, expected) << "command 0x" << std::hex << command << " from source " << source;
        }
    }
}

TEST_F(SystemEventsTest, AHotkeyBringsTheWindowForwardAndBecomesEvent18)
{
    // Hotkeys are registered on the main thread, as the plug-ins do.
    VMK::IProduct* product = instance_->app()->product();
    std::atomic<bool> registered{false};
    std::shared_ptr<VMK::IVMKJob> job =
        std::make_shared<CallJob>([&] { registered = product->registerHotkey(1, MOD_CONTROL | MOD_ALT, 'N'); });
    std::shared_ptr<VMK::WorkOperation> token;
    ASSERT_TRUE(VMK::g_dispatcher->runOnUiThread(&job, &token, 0));
    ASSERT_TRUE(token);
    // The UI thread runs the job whenever a busy host gets to it.
    ASSERT_TRUE(test::waitUntil([&] { return token->getState() == VMK::IWorkToken::kStateDone; }));
    ASSERT_TRUE(registered);
    const uint32_t other = otherProgramWindow();
    desktop().setForeground(other);
    ASSERT_TRUE(recorder_.waitFor(6));
    ASSERT_TRUE(desktop().pressHotkey(MOD_CONTROL | MOD_ALT, 'N'));
    EXPECT_TRUE(recorder_.waitFor(18));
    EXPECT_EQ(desktop().foreground(), test::handleValue(hidden()));
}

TEST_F(SystemEventsTest, OtherProgramsWindowEventsBecomeTheirNumbers)
{
    // Window events arrive through the main thread's loop: wait for each one's number.
    const uint32_t window = otherProgramWindow();
    ASSERT_TRUE(recorder_.waitFor(8));
    desktop().setForeground(window);
    ASSERT_TRUE(recorder_.waitFor(6));
    desktop().moveWindow(window, sim::Rect{10, 10, 650, 490});
    ASSERT_TRUE(recorder_.waitFor(9));

    recorder_.clear();
    desktop().startMoveSize(window);
    desktop().endMoveSize(window);
    desktop().startMoveSize(window);
    Sleep(150);
    desktop().endMoveSize(window);
    ASSERT_TRUE(recorder_.waitFor(11));
    std::vector<int> moveSize;
    for (int id : recorder_.ids()) {
        if (id == 10 || id == 11)
            moveSize.push_back(id);
    }
    // The quick move ends without event 11; the slow one with it.
    EXPECT_EQ(moveSize, (std::vector<int>{10, 10, 11}));
}

TEST_F(SystemEventsTest, AWindowDestroyedWhileHiddenFiresNoEvent7)
{
    const uint32_t hiddenWindow = otherProgramWindow(false);
    ASSERT_TRUE(recorder_.waitFor(8));
    recorder_.clear();
    desktop().destroyWindow(hiddenWindow);
    const uint32_t marker = otherProgramWindow();
    desktop().setForeground(marker);
    ASSERT_TRUE(recorder_.waitFor(6));
    const std::vector<int> ids = recorder_.ids();
    EXPECT_EQ(std::count(ids.begin(), ids.end(), 7), 0);
}

} // namespace
