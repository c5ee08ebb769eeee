// The brand's displays plug-in on simulated machines: the brand's monitor is current at start,
// the user's display stays current across display changes while it is active, records carry
// their connector's output technology, HDR switches are announced within one 3 s tick (never
// on Windows 7), a monitor name set while the displays are enumerated never brings back an old
// list, rotations reach the main dialog, and hotkey messages closer than 150 ms are one press.
#include "BrandDisplaysFixture.h"
#include "DeskMachine.h"

#include "support/WaitUntil.h"

#include <DisplaySettingManager_Tavo.h>
#include <OsIdentity.h>
#include <ProgramWindows.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <wtsapi32.h>

#include <PluginBuilder.h>

#include <atomic>
#include <list>
#include <map>
#include <optional>
#include <thread>

namespace test {
namespace {

constexpr const wchar_t* kHdrChanged = L"hdr_status_changed";
// The HDR watch's tick, and what a loaded host may add to it in machine time.
constexpr uint64_t kTickMs = 3000;
constexpr uint64_t kSchedulingSlackMs = 600;

std::string withHdrOn(std::string description, const std::string& monitor)
{
    const std::string tag = "<monitor id=\"" + monitor + "\"";
    description.insert(description.find(tag) + tag.size(), " hdr=\"true\"");
    return description;
}

class BrandDeskTest : public BrandDisplaysPluginTest {
protected:
    BrandDeskTest() : BrandDisplaysPluginTest(4.0, brandDeskDescription()) {}
};

TEST_F(BrandDeskTest, TheCommercialBrandMonitorIsCurrentAtStartAndABareBrandCodeIsNext)
{
    start();
    VMK::DisplayInfo record;
    ASSERT_TRUE(plugin().getDisplayInfo(kQxm, record));
    EXPECT_EQ(record.manufacturer, L"TAVO");
    ASSERT_TRUE(plugin().getDisplayInfo(kKwz, record));
    EXPECT_EQ(record.manufacturer, L"KWZ");
    EXPECT_EQ(plugin().getCurrentDisplay(), kQxm);

    // Without the commercial model the brand's other monitor wins over the lower id.
    displays().unplug(L"qxm");
    EXPECT_EQ(plugin().getCurrentDisplay(), kKwz);
    EXPECT_EQ(setting(VMK::DisplaysManager::kDisplaySetting), uidOf(kKwz));
}

TEST_F(BrandDeskTest, TheUsersDisplayStaysCurrentAcrossADisplayChangeWhileItIsActive)
{
    start();
    ASSERT_EQ(plugin().setCurrentDisplay(kOther), kOther);

    // The brand enumerates on the hidden window's thread while Windows sends the change, so the
    // outcome is known once the change returns.
    ASSERT_EQ(displays().setMode(L"kwz", sim::DisplayMode{1280, 1024, 60, 32}), sim::LayoutError::None);
    EXPECT_EQ(events.withKey(L"SettingChanged").size(), 1u);
    EXPECT_EQ(plugin().getCurrentDisplay(), kOther);
    EXPECT_EQ(setting(VMK::DisplaysManager::kDisplaySetting), uidOf(kOther));
    ASSERT_TRUE(waitUntil([&] { return hiddenWindowCommands() == std::vector<WPARAM>{3269}; }));

    // Gone from the desktop, it gives way to the brand's preferred display.
    displays().unplug(L"other");
    EXPECT_EQ(events.withKey(L"ConfigChanged").size(), 1u);
    EXPECT_EQ(plugin().getCurrentDisplay(), kQxm);
    EXPECT_EQ(setting(VMK::DisplaysManager::kDisplaySetting), uidOf(kQxm));
}

TEST_F(BrandDeskTest, ARotationReachesTheMainDialogWhileItIsOpen)
{
    start();
    VMK::WmNotificationArgs turned(WM_NULL, 0, 90);
    product->fireSystemEvent(VMK::kDisplayRotationChanged, &turned);

    VMK::g_mainDialogWindow = hidden.window(); // the dialog's stand-in
    product->fireSystemEvent(VMK::kDisplayRotationChanged, &turned);
    ASSERT_TRUE(waitUntil([&] { return !hiddenWindowCommands().empty(); }));
    Sleep(300);
    EXPECT_EQ(hiddenWindowCommands(), std::vector<WPARAM>{3255});
    VMK::g_mainDialogWindow = nullptr;
}

// The brand's hotkey manager, counting the hotkey messages it is handed.
class CountingHotkeys : public VMK::DisplaySettingManager_Tavo {
public:
    using DisplaySettingManager_Tavo::DisplaySettingManager_Tavo;
    void onHotkey(int, int) override { ++presses; }
    static std::atomic<int> presses;
};
std::atomic<int> CountingHotkeys::presses{0};

class CountingDisplays : public VMK::DisplaysManager_Tavo {
public:
    using DisplaysManager_Tavo::DisplaysManager_Tavo;

protected:
    std::unique_ptr<VMK::DisplaySettingManager> makeHotkeyManager() override
    {
        return std::make_unique<CountingHotkeys>(product(), *this, *this);
    }
};

TEST_F(BrandDeskTest, HotkeyMessagesCloserThan150MsAreOnePress)
{
    product = std::make_unique<VMK::DisplaysOnlyProduct>(&app, VMK::pluginBuilderOf<CountingDisplays>());
    hidden.run([this] { product->start(); });
    ASSERT_NE(product->getPlugin(VMK::kDisplaysPluginId), nullptr);
    VMK::WmNotificationArgs pressed(WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL, 'D'));

    // Held nearly still, the clock lets both messages arrive well within 150 ms.
    clock().setSpeed(0.05);
    product->fireSystemEvent(VMK::kHotkey, &pressed);
    product->fireSystemEvent(VMK::kHotkey, &pressed);
    EXPECT_EQ(CountingHotkeys::presses.load(), 1);
    clock().setSpeed(4.0);
    Sleep(200);
    product->fireSystemEvent(VMK::kHotkey, &pressed);
    EXPECT_EQ(CountingHotkeys::presses.load(), 2);
}

// The spacing pinned from both sides on the machine's tick count: a press 130 ms after the last
// one taken is dropped, one 150 ms after it is taken. Stepped, the ticks move only while every
// thread waits, so each press lands exactly where the test puts it, however busy the host.
TEST_F(BrandDeskTest, AHotkeyIsTakenAgainFrom150MsAfterTheLastOneTaken)
{
    product = std::make_unique<VMK::DisplaysOnlyProduct>(&app, VMK::pluginBuilderOf<CountingDisplays>());
    hidden.run([this] { product->start(); });
    ASSERT_NE(product->getPlugin(VMK::kDisplaysPluginId), nullptr);
    VMK::WmNotificationArgs pressed(WM_HOTKEY, 1, MAKELPARAM(MOD_CONTROL, 'D'));
    auto press = [&] { product->fireSystemEvent(VMK::kHotkey, &pressed); };

    clock().setStepped(true);
    Sleep(200);
    const int before = CountingHotkeys::presses.load();
    const DWORD first = GetTickCount();
    press();
    ASSERT_EQ(CountingHotkeys::presses.load(), before + 1);
    Sleep(130);
    ASSERT_EQ(GetTickCount() - first, 130u);
    press();
    EXPECT_EQ(CountingHotkeys::presses.load(), before + 1) << "taken 130 ms after the last";
    Sleep(20);
    ASSERT_EQ(GetTickCount() - first, 150u);
    press();
    EXPECT_EQ(CountingHotkeys::presses.load(), before + 2) << "dropped 150 ms after the last";
}

// The brand waits 8000 ms after a console connect that follows a remote session before it reads
// the displays again (the base class waits 500 ms).
TEST_F(BrandDeskTest, ASessionChangeReadsTheDisplaysAgainAfter8000Ms)
{
    start();
    // Stepped: the wait is measured in machine time, however late a busy host runs the re-read.
    clock().setStepped(true);
    auto fireSession = [&](WPARAM change) {
        VMK::WmNotificationArgs args(WM_WTSSESSION_CHANGE, change, 0);
        product->fireSystemEvent(VMK::kSessionChanged, &args);
    };
    fireSession(WTS_REMOTE_DISCONNECT);
    const uint64_t connectedAt = clock().nowMs();
    fireSession(WTS_CONSOLE_CONNECT);
    auto published = [&] {
        std::vector<TimedEvent> found;
        for (const wchar_t* key : {L"SettingChanged", L"ConfigChanged"})
            for (const TimedEvent& event : events.withKey(key))
                if (event.atMs >= connectedAt)
                    found.push_back(event);
        return found;
    };
    ASSERT_TRUE(waitUntil([&] { return !published().empty(); }));
    const uint64_t waited = published()[0].atMs - connectedAt;
    EXPECT_GE(waited, 8000u);
    EXPECT_LT(waited, 12000u);
}

class BrandPluginDeskTest : public BrandDisplaysPluginTest {
protected:
    explicit BrandPluginDeskTest(std::string description = deskMachineDescription())
        : BrandDisplaysPluginTest(4.0, std::move(description))
    {
    }

    std::map<DWORD, std::int32_t> technologies()
    {
        std::list<VMK::DisplayInfo> records;
        plugin().getAllDisplayInfos(records);
        std::map<DWORD, std::int32_t> found;
        for (const VMK::DisplayInfo& record : records)
            found[static_cast<DWORD>(record.displayId)] = record.outputTechnology;
        return found;
    }
};

TEST_F(BrandPluginDeskTest, RecordsCarryTheOutputTechnologyOfTheirPaths)
{
    start();
    const std::map<DWORD, std::int32_t> expected{
        {kPanel, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EMBEDDED},
        {kBenq, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HDMI},  // found in its clone group by its EDID
        {kDell, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL},
        {kPlain, DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DVI},
        {kAoc, -1},  // off the desktop: no path
    };
    EXPECT_EQ(technologies(), expected);

    // A monitor plugged in later is read with the next enumeration, on the hidden window's
    // thread, which publishes its record whole: watched from its first sight, while the plug's
    // broadcast is still under way on a thread of its own.
    std::thread plugging([this] { displays().plug(L"spare"); });
    std::optional<std::int32_t> firstSeen;
    EXPECT_TRUE(waitUntil([&] {
        std::list<VMK::DisplayInfo> records;
        plugin().getActiveDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records)
            if (record.modelId == L"DEL4012")
                firstSeen = record.outputTechnology;
        return firstSeen.has_value();
    }));
    plugging.join();
    EXPECT_EQ(firstSeen, std::optional<std::int32_t>(DISPLAYCONFIG_OUTPUT_TECHNOLOGY_HD15));
}

TEST_F(BrandPluginDeskTest, ModesAreTheBrandsResolutionsForTheMonitorsSize)
{
    start();
    // The built-in panel (native 1920 x 1080) offers 1280 x 720 too, which the brand leaves out.
    std::list<VMK::DisplaySetting> modes;
    ASSERT_TRUE(plugin().getModes(kPanel, modes));
    std::vector<std::pair<DWORD, DWORD>> sizes;
    for (const VMK::DisplaySetting& mode : modes)
        sizes.emplace_back(mode.width, mode.height);
    EXPECT_EQ(sizes, (std::vector<std::pair<DWORD, DWORD>>{{1024, 768}, {1920, 1080}}));
}

TEST_F(BrandPluginDeskTest, SwitchingHdrOnAndOffIsAnnouncedOnceEachWayWithinATick)
{
    // Stepped, so that a busy host's pause between the tick coming due and the watch's thread
    // running does not pass for machine time.
    clock().setStepped(true);
    start();
    EXPECT_FALSE(plugin().isHdrEnabled(kDell));

    displays().setHdr(L"dell", true);
    const uint64_t onAt = clock().nowMs();
    ASSERT_TRUE(waitUntil([&] { return !events.withKey(kHdrChanged).empty(); }));
    EXPECT_LE(events.withKey(kHdrChanged)[0].atMs - onAt, kTickMs + kSchedulingSlackMs);
    EXPECT_TRUE(plugin().isHdrEnabled(kDell));
    EXPECT_TRUE(plugin().isHdrEnabled(2)); // the second active display by id
    EXPECT_FALSE(plugin().isHdrEnabled(kPlain));

    // Nothing more while it stays on.
    Sleep(kTickMs + 500);
    EXPECT_EQ(events.withKey(kHdrChanged).size(), 1u);

    displays().setHdr(L"dell", false);
    const uint64_t offAt = clock().nowMs();
    ASSERT_TRUE(waitUntil([&] { return events.withKey(kHdrChanged).size() == 2; }));
    EXPECT_LE(events.withKey(kHdrChanged)[1].atMs - offAt, kTickMs + kSchedulingSlackMs);
    EXPECT_FALSE(plugin().isHdrEnabled(kDell));
    Sleep(kTickMs + 500);
    EXPECT_EQ(events.withKey(kHdrChanged).size(), 2u);
}

// Whether the HDR watch's timer (id 18) is set on the hidden window; taken away when it is.
bool takeHdrTimer(StandInHiddenWindow& hidden)
{
    BOOL killed = FALSE;
    hidden.run([&] { killed = KillTimer(hidden.window(), 18); });
    return killed != FALSE;
}

class BrandHdrAtStartTest : public BrandPluginDeskTest {
protected:
    BrandHdrAtStartTest() : BrandPluginDeskTest(withHdrOn(deskMachineDescription(), "dell")) {}
};

TEST_F(BrandHdrAtStartTest, AMonitorInHdrAtStartIsKnownWithoutAnAnnouncement)
{
    start();
    EXPECT_TRUE(plugin().isHdrEnabled(kDell));
    EXPECT_FALSE(plugin().isHdrEnabled(kPanel));
    EXPECT_TRUE(takeHdrTimer(hidden));
    EXPECT_TRUE(events.withKey(kHdrChanged).empty());
}

// The program asks which Windows it runs on once per process: a test on another Windows than
// the earlier tests' (all of them in one process) has it ask again, and so do the tests after it.
class BrandOnWindows7Test : public BrandPluginDeskTest {
protected:
    BrandOnWindows7Test() : BrandPluginDeskTest(withHdrOn(onWindows7(deskMachineDescription()), "dell"))
    {
        VMK::OsIdentity::process().forget();
    }
    ~BrandOnWindows7Test() override { VMK::OsIdentity::process().forget(); }
};

TEST_F(BrandOnWindows7Test, NoDisplayIsInHdrAndNoTimerRuns)
{
    start();
    EXPECT_FALSE(plugin().isHdrEnabled(kDell));
    EXPECT_FALSE(takeHdrTimer(hidden));
    // Windows 7 still reports each connector.
    EXPECT_EQ(technologies()[kDell], DISPLAYCONFIG_OUTPUT_TECHNOLOGY_DISPLAYPORT_EXTERNAL);
}

TEST_F(BrandPluginDeskTest, ANameSetWhileTheDisplaysAreEnumeratedNeverBringsBackTheOldList)
{
    start();
    // Enumerations here are the test's own, not the hidden window's.
    hidden.setProduct(nullptr);
    auto spareListed = [this] {
        std::list<VMK::DisplayInfo> records;
        plugin().getAllDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records)
            if (record.modelId == L"DEL4012")
                return true;
        return false;
    };
    for (int round = 0; round < 20; ++round) {
        displays().plug(L"spare");
        plugin().enumerate();
        ASSERT_TRUE(spareListed());
        displays().unplug(L"spare");

        // One thread enumerates the displays without the spare monitor while others keep renaming
        // three monitors, before, during and after that enumeration's swap.
        const DWORD renamed[] = {kDell, kPlain, kPanel};
        std::atomic<bool> enumerated{false};
        std::wstring lastNames[3];
        std::vector<std::thread> renaming;
        for (size_t t = 0; t < 3; ++t) {
            renaming.emplace_back([&, t] {
                int n = 0;
                auto rename = [&] {
                    lastNames[t] = L"Desk " + std::to_wstring(t) + L"." + std::to_wstring(n++);
                    plugin().setMonitorName(renamed[t], lastNames[t]);
                };
                while (!enumerated.load())
                    rename();
                rename(); // after the enumeration, which dropped the names set before its swap
            });
        }
        plugin().enumerate();
        enumerated = true;
        for (std::thread& thread : renaming)
            thread.join();

        ASSERT_FALSE(spareListed()) << "round " << round;
        for (size_t t = 0; t < 3; ++t) {
            VMK::DisplayInfo record;
            ASSERT_TRUE(plugin().getDisplayInfo(renamed[t], record));
            EXPECT_EQ(record.monitorName, lastNames[t]) << "round " << round;
        }
    }
}

TEST_F(BrandPluginDeskTest, ANameForAnIdOrPositionWithoutARecordChangesNothing)
{
    start();
    std::list<VMK::DisplayInfo> before;
    plugin().getAllDisplayInfos(before);
    plugin().setMonitorName(1, L"First");          // a position, not an id
    plugin().setMonitorName(0x90009, L"Nobody");   // no such display
    std::list<VMK::DisplayInfo> after;
    plugin().getAllDisplayInfos(after);
    ASSERT_EQ(after.size(), before.size());
    for (auto b = before.begin(), a = after.begin(); b != before.end(); ++b, ++a)
        EXPECT_EQ(a->monitorName, b->monitorName);
}

} // namespace
} // namespace test
