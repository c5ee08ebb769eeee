// The partition plug-in over the product's framework: layouts and zone sets, the messages its
// operations queue, its data and system events, and its switch.
#include "PartitionFixture.h"

#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <DPSync.h>
#include <DataEventArgs.h>
#include <LayoutTables.h>
#include <PartitionCommands.h>
#include <PartitionMessage.h>
#include <PartitionServices.h>
#include <SystemEventId.h>
#include <WinEventsHookArgs.h>
#include <WmNotificationArgs.h>

#include <gtest/gtest.h>
#include <sim/Registry.h>

#include <functional>

namespace {

using VMK::ZoneList;
using test::RecordingDispatcher;

const ZoneList kWhole{{0, 0, 1, 1}};

class PartitionPluginTest : public test::PartitionTest {
protected:
    PartitionPluginTest() : PartitionTest(kFast) {}

    // Sends a window event of the WinEvent hook as the product's main thread does.
    void windowEvent(int id, HWND window)
    {
        VMK::WinEventsHookArgs args(window, 0, 0, 0, 0);
        product().fireSystemEvent(id, &args);
    }
    void displaysEvent(const wchar_t* key)
    {
        VMK::DataEventArgs args(key);
        product().fireDataEvent(VMK::kDisplaysPluginId, &args);
    }
    // Runs the partition's owner thread to ownership.
    void becomeOwner()
    {
        ASSERT_TRUE(test::waitUntil([] { return VMK::isPartitionOwner(); }));
    }
};

HWND fakeWindow(uintptr_t value)
{
    return reinterpret_cast<HWND>(value);
}

TEST_F(PartitionPluginTest, TheFirstReloadGivesEveryScreenLayoutZeroAndAFullCustomSet)
{
    start(test::twoScreens());
    std::vector<std::pair<int, int>> changes;
    for (const auto& event : events.events()) {
        if (event.key == L"partition_changed")
            changes.emplace_back(event.monitor, event.layout);
    }
    EXPECT_EQ(changes, (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}}));
    EXPECT_EQ(partition().getLayout(1), 0);
    EXPECT_EQ(partition().getLayout(2), 0);
    ZoneList zones;
    EXPECT_TRUE(partition().getCustomZones(2, zones));
    EXPECT_EQ(zones, kWhole);
    std::wstring stored;
    EXPECT_TRUE(userString(L"dp_partition", stored, L"DEL40EE\\J42MC774133I"));
    EXPECT_EQ(stored, L"0");
    EXPECT_FALSE(partition().isEnabled()); // "en_dp" was never written
}

TEST_F(PartitionPluginTest, SetLayoutQueuesTheApplicationOnlyForAChangeOrACustomLayout)
{
    start(test::twoScreens());
    struct Case {
        int layout;
        bool queued;
    } cases[] = {{0, false}, {2, true}, {2, false}, {9, true}, {9, true}, {30, true}};
    for (const Case& c : cases) {
        dispatcher.clear();
        EXPECT_EQ(partition().setLayout(2, c.layout), c.layout);
        dispatcher.drain();
        const auto handled = dispatcher.handled();
        ASSERT_EQ(handled.size(), c.queued ? 1u : 0u) << "layout " << c.layout;
        if (c.queued) {
            EXPECT_EQ(handled[0].message, VMK::kApplyLayoutMessage);
            EXPECT_EQ(handled[0].value, 2);
            EXPECT_EQ(handled[0].data, c.layout);
            EXPECT_TRUE(handled[0].onDispatcherThread);
        }
        EXPECT_EQ(partition().getLayout(2), c.layout);
    }
}

TEST_F(PartitionPluginTest, SnapRequestsCarryMonitorZoneAndFlagsInTheirParameter)
{
    start(test::twoScreens());
    partition().setLayout(2, 1);
    dispatcher.drain();
    const HWND window = fakeWindow(0x1234);
    struct Case {
        int monitor;
        bool toZone;
        int32_t message;
        INT_PTR parameter;
    } cases[] = {
        {1, false, VMK::kSnapOrMaximiseMessage, (1 << 8) | (5 << 16)}, // layout 0: the zone byte is 0
        {2, false, VMK::kSnapToZoneMessage, (2 << 8) | 3 | (5 << 16)},
        {2, true, VMK::kSnapOrMaximiseMessage, (2 << 8) | 3 | (5 << 16)},
        {1, true, VMK::kSnapOrMaximiseMessage, (1 << 8) | 3 | (5 << 16)},
    };
    for (const auto& c : cases) {
        dispatcher.clear();
        if (c.toZone)
            partition().snapWindowToZone(c.monitor, 3, 5, window, 700);
        else
            partition().snapWindow(c.monitor, 3, 5, window, 700);
        dispatcher.drain();
        const auto handled = dispatcher.handled();
        ASSERT_EQ(handled.size(), 2u);
        EXPECT_EQ(handled[0].message, VMK::kPauseMessage);
        EXPECT_EQ(handled[0].value, 700);
        EXPECT_EQ(handled[1].message, c.message);
        EXPECT_EQ(handled[1].value, reinterpret_cast<INT_PTR>(window));
        EXPECT_EQ(handled[1].window, window);
        EXPECT_EQ(handled[1].data, c.parameter) << "monitor " << c.monitor;
    }
}

TEST_F(PartitionPluginTest, OnlyMonitorZeroCarriesTheSwitch)
{
    start(test::twoScreens());
    partition().setEnabled(true);
    EXPECT_TRUE(partition().isEnabledFor(0));
    EXPECT_FALSE(partition().isEnabledFor(2));
    events.clear();
    EXPECT_FALSE(partition().setEnabledFor(1, false));
    EXPECT_TRUE(partition().isEnabled());
    EXPECT_EQ(events.count(L"dp_on_off"), 0);
    EXPECT_TRUE(partition().setEnabledFor(0, false));
    EXPECT_FALSE(partition().isEnabled());
    EXPECT_EQ(events.count(L"dp_on_off"), 1);
    std::wstring stored;
    EXPECT_TRUE(userString(L"en_dp", stored));
    EXPECT_EQ(stored, L"0");
    EXPECT_EQ(VMK::isPartitionEnabled(), false);
}

TEST_F(PartitionPluginTest, CustomLayoutIdsAndTheirSets)
{
    start(test::twoScreens());
    const struct {
        int layout;
        bool custom;
        int index;
    } cases[] = {{9, true, 0}, {29, true, 1}, {30, true, 2}, {31, true, 3}, {10, false, 0},
                 {28, false, 0}, {32, false, 0}, {0, false, 0}, {-1, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(partition().isCustomLayout(c.layout), c.custom) << c.layout;
        EXPECT_EQ(partition().customIndex(c.layout), c.index) << c.layout;
    }
    EXPECT_EQ(partition().customLayoutId(), 9);
}

TEST_F(PartitionPluginTest, ZonesOfFixedFactoryCustomAndEmptyLayouts)
{
    start(test::twoScreens());
    const ZoneList halves{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    const ZoneList thirds{{0, 0, 1, 0.25f}, {0, 0.25f, 1, 0.75f}, {0, 0.75f, 1, 1}};
    ASSERT_TRUE(partition().setCustomZonesAt(2, thirds, 2));
    const struct {
        int layout;
        ZoneList zones;
    } cases[] = {
        {1, halves}, {10, kWhole}, {30, thirds}, {29, kWhole /* set 1 holds nothing */}, {13, {}}, {14, {}},
    };
    for (const auto& c : cases) {
        partition().setLayout(2, c.layout);
        ZoneList zones{{9, 9, 9, 9}};
        partition().getZones(2, zones);
        EXPECT_EQ(zones, c.zones) << "layout " << c.layout;
    }
    // A set that holds nothing gives the current fixed layout's fractions.
    partition().setLayout(2, 1);
    ZoneList zones;
    EXPECT_TRUE(partition().getCustomZonesAt(2, zones, 3));
    EXPECT_EQ(zones, halves);
    EXPECT_TRUE(partition().getCustomZonesAt(2, zones, 2));
    EXPECT_EQ(zones, thirds);
}

TEST_F(PartitionPluginTest, MonitorArgumentsResolveToScreenNumbers)
{
    start(test::twoScreens());
    partition().setLayout(2, 3);
    partition().setLayout(1, 1);
    const struct {
        int argument;
        int layout;
    } cases[] = {
        {0, 1},          // the current screen, screen 1
        {2, 3},          // a monitor number as it is
        {0x10002, 3},    // a display id: its screen
        {0x990001, 1},   // an id that names no display: screen 1
        {7, -1},         // a number that names no screen finds nothing
    };
    for (const auto& c : cases)
        EXPECT_EQ(partition().getLayout(c.argument), c.layout) << std::hex << c.argument;
}

TEST_F(PartitionPluginTest, AFailedSaveIsReportedAndTheSetStaysInMemory)
{
    start(test::twoScreens());
    const std::wstring file = partitionFolder(test::PartitionKind::Base) + L"\\dp_setting_AOC2270 (ANWG71A000322).xml";
    ASSERT_FALSE(test::fileText(file).empty());
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const ZoneList halves{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    EXPECT_FALSE(partition().setCustomZonesAt(2, halves, 1));
    ZoneList zones;
    EXPECT_TRUE(partition().getCustomZonesAt(2, zones, 1));
    EXPECT_EQ(zones, halves);
    EXPECT_EQ(partition().lastSave().outcome, VMK::SaveOutcome::Waiting);
    EXPECT_EQ(partition().lastSave().error, static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(events.count(VMK::kCustomRefusedKey), 1);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(partition().setCustomZonesAt(2, halves, 1));
    EXPECT_TRUE(partition().lastSave().isWritten());
    EXPECT_EQ(events.count(VMK::kCustomRefusedKey), 2);
}

// A value the user settings do not take (the switch, a layout, the menu's snapping switch, the
// brand's template) is told to the pages as refused, and the next one they take ends it; a
// custom set that waits for its file is told until the file takes it, whatever is saved
// meanwhile.
TEST_F(PartitionPluginTest, WhatBecameOfEachSettingsChangeIsToldUntilALaterOneIsSaved)
{
    start(test::twoScreens(), test::PartitionKind::Brand);
    auto& brand = dynamic_cast<VMK::DPPlugin_TAVO&>(partition());
    sim::Registry& registry = machine().component<sim::Registry>();
    int layout = 1;
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"the switch", [&] { partition().setEnabled(!partition().isEnabled()); }},
        {"a layout", [&] { partition().setLayout(2, ++layout); }},
        {"snapping, from the menu",
         [&] {
             LRESULT result = 0;
             VMK::handlePartitionCommand(&product(), WM_COMMAND, 13613, 0, &result);
         }},
        {"a template", [&] { brand.applyTemplate(2, 3 + layout++ % 2); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        events.clear();
        registry.refuseChanges(true);
        c.change();
        registry.refuseChanges(false);
        EXPECT_EQ(partition().lastSave().outcome, VMK::SaveOutcome::Refused);
        EXPECT_EQ(events.count(VMK::kCustomRefusedKey), 1);
        c.change();
        EXPECT_TRUE(partition().lastSave().isWritten());
        EXPECT_EQ(events.count(VMK::kCustomRefusedKey), 2);
    }

    const std::wstring file = partitionFolder(test::PartitionKind::Brand) + L"\\dp_setting_AOC2270 (ANWG71A000322).xml";
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    const ZoneList halves{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    EXPECT_FALSE(partition().setCustomZonesAt(2, halves, 1));
    partition().setEnabled(!partition().isEnabled());
    EXPECT_EQ(partition().lastSave().outcome, VMK::SaveOutcome::Waiting);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(partition().setCustomZonesAt(2, halves, 1));
    EXPECT_TRUE(partition().lastSave().isWritten());
}

TEST_F(PartitionPluginTest, ConfigChangedReloadsQueuesAndAnnouncesTheScreensLater)
{
    start(test::twoScreens());
    partition().storeLayout(5, 2); // a monitor that is gone after the change
    dispatcher.drain();
    dispatcher.clear();
    events.clear();
    const uint64_t firedAt = clock().nowMs();
    displaysEvent(L"ConfigChanged");
    EXPECT_EQ(partition().getLayout(5), -1);
    EXPECT_EQ(partition().getLayout(2), 0);
    EXPECT_EQ(events.count(L"partition_changed"), 2); // the maps were cleared: both screens again
    ASSERT_TRUE(test::waitUntil([this] { return events.count(L"dp.screen_changed") == 1; }));
    for (const auto& event : events.events()) {
        if (event.key == L"dp.screen_changed")
            EXPECT_GE(event.atMs - firedAt, 200u);
    }
    dispatcher.drain();
    ASSERT_EQ(dispatcher.messages(), std::vector<int32_t>{VMK::kMonitorsChangedMessage});
    EXPECT_EQ(dispatcher.handled()[0].value, 0);
    EXPECT_EQ(dispatcher.handled()[0].data, 0);
}

TEST_F(PartitionPluginTest, SettingChangedOnlyQueuesTheMonitorsChange)
{
    start(test::twoScreens());
    partition().storeLayout(5, 2);
    dispatcher.drain();
    dispatcher.clear();
    events.clear();
    displaysEvent(L"SettingChanged");
    displaysEvent(L"hdr_status_changed");
    // Stepped: the announcement is made before the second passes, however busy the host.
    clock().setStepped(true);
    Sleep(1000); // machine time, five times the announcement's delay
    dispatcher.drain();
    EXPECT_EQ(dispatcher.messages(), std::vector<int32_t>{VMK::kMonitorsChangedMessage});
    EXPECT_EQ(partition().getLayout(5), 2);
    EXPECT_TRUE(events.events().empty());
}

TEST_F(PartitionPluginTest, WindowEventsBecomeMessagesOnlyWhileEnabledAndOwner)
{
    start(test::twoScreens());
    becomeOwner();
    const HWND window = fakeWindow(0x4321);
    for (int id : {VMK::kMoveSizeStarted, VMK::kWindowLocationChanged, VMK::kMoveSizeEnded})
        windowEvent(id, window);
    dispatcher.drain();
    EXPECT_TRUE(dispatcher.handled().empty()); // "en_dp" missing: off

    partition().setEnabled(true);
    for (int id : {VMK::kMoveSizeStarted, VMK::kWindowLocationChanged, VMK::kMoveSizeEnded})
        windowEvent(id, window);
    windowEvent(VMK::kMoveSizeStarted, nullptr);
    windowEvent(VMK::kForegroundChanged, window);
    VMK::WmNotificationArgs setting(WM_SETTINGCHANGE, 0x2F, 0x55);
    product().fireSystemEvent(VMK::kSettingChanged, &setting);
    dispatcher.drain();
    EXPECT_EQ(dispatcher.messages(), (std::vector<int32_t>{VMK::kDragStartMessage, VMK::kDragMoveMessage,
                                                           VMK::kDragEndMessage, VMK::kMonitorsChangedMessage}));
    const auto handled = dispatcher.handled();
    EXPECT_EQ(handled[0].value, reinterpret_cast<INT_PTR>(window));
    EXPECT_EQ(handled[0].window, window);
    EXPECT_EQ(handled[0].data, 0);
    EXPECT_EQ(handled[3].value, static_cast<INT_PTR>(0x2F));
    EXPECT_EQ(handled[3].data, 0x55);
}

TEST_F(PartitionPluginTest, AProcessThatDoesNotOwnThePartitionDropsWindowEvents)
{
    // Another holder of the election mutex owns the partition.
    const HANDLE election = CreateMutexW(nullptr, TRUE, VMK::kPartitionElectionMutex);
    ASSERT_NE(election, nullptr);
    start(test::twoScreens());
    partition().setEnabled(true);
    VMK::DPSync* sync = VMK::DPSync::process();
    ASSERT_NE(sync, nullptr);
    EXPECT_TRUE(sync->ownerThreadRuns());
    sync->stop(); // as if no owner thread had been started yet
    windowEvent(VMK::kMoveSizeStarted, fakeWindow(0x99));
    EXPECT_TRUE(sync->ownerThreadRuns()); // the event started it
    dispatcher.drain();
    EXPECT_TRUE(dispatcher.handled().empty());
    EXPECT_FALSE(VMK::isPartitionOwner());

    ReleaseMutex(election);
    becomeOwner();
    windowEvent(VMK::kMoveSizeStarted, fakeWindow(0x99));
    dispatcher.drain();
    EXPECT_EQ(dispatcher.messages(), std::vector<int32_t>{VMK::kDragStartMessage});
    CloseHandle(election);
}

TEST_F(PartitionPluginTest, APartitionCommandGoesOnlyToAnExistingPluginWindow)
{
    start(test::twoScreens());
    VMK::WmNotificationArgs command(WM_COMMAND, 0x3401, 0x77);
    product().fireSystemEvent(VMK::kPartitionCommand, &command);
    MSG message{};
    EXPECT_FALSE(PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)); // nothing on this thread's queue

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.lpszClassName = L"PartitionCommandTarget";
    ASSERT_NE(RegisterClassW(&windowClass), 0);
    const HWND window = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    VMK::DPPluginWindow = window;
    product().fireSystemEvent(VMK::kPartitionCommand, &command);
    ASSERT_TRUE(PeekMessageW(&message, window, WM_COMMAND, WM_COMMAND, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0x3401u);
    EXPECT_EQ(message.lParam, 0x77);
    VMK::DPPluginWindow = nullptr;
    DestroyWindow(window);
}

TEST_F(PartitionPluginTest, EditAndGridRequestsAreQueued)
{
    start(test::twoScreens());
    partition().showGrids();
    partition().editGridsOn(0x10002, 7);
    partition().editGrids(0);
    dispatcher.drain();
    const auto handled = dispatcher.handled();
    ASSERT_EQ(handled.size(), 3u);
    EXPECT_EQ(handled[0].message, VMK::kGridOverlaysMessage);
    EXPECT_EQ(handled[0].value, 0);
    EXPECT_EQ(handled[0].data, 1);
    EXPECT_EQ(handled[1].message, VMK::kEditGridsMessage);
    EXPECT_EQ(handled[1].value, 2);
    EXPECT_EQ(handled[1].data, 1);
    EXPECT_EQ(handled[2].value, 1);
}

TEST_F(PartitionPluginTest, TheBaseClassFlagsAndName)
{
    start(test::twoScreens());
    EXPECT_EQ(partition().getFeatureFlags(2), 0x1Fu);
    EXPECT_EQ(partition().getFeatureFlags2(0, 99), 0x1Fu);
    std::wstring name;
    EXPECT_TRUE(partition().getName(name));
    EXPECT_EQ(name, L"DesktopPartitonPlugin");
    EXPECT_FALSE(partition().handleCommand(WM_COMMAND, 13617, 0, nullptr));
}

} // namespace
