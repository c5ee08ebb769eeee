// The "ddc" view model in the product on the default machine: the page's writes reach the
// Dell's own VCP table and come back as page calls; the AOC without DDC/CI has no codes.
#include "UiFixture.h"
#include "support/BrandDesk.h"
#include "support/CallJob.h"
#include "support/HoldJob.h"
#include "support/MachineFiles.h"

#include <DdcPlugin.h>
#include <DisplayInfo.h>
#include <GammaFileIo.h>
#include <IDataEvent.h>
#include <IDdc.h>
#include <IDdcSupport.h>
#include <IDisplay.h>
#include <IEvent.h>
#include <IPlugin.h>
#include <IStorage.h>
#include <IVMKJob.h>
#include <IVMKThread.h>
#include <VcpEventArgs.h>
#include <WorkResult.h>

#include <presenter/CurrentProduct.h>
#include <viewmodels/JsonHelper.h>

#include <sim/Displays.h>
#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr const char* kDell = "dell-s2817q";
constexpr DWORD kAoc = 0x10002;

// The default machine, with the DELL also offering the brand's game mode (VCP EC), which the
// page may then write.
std::string deskWithGameMode()
{
    std::string description = sim::defaultMachineDescription();
    const size_t list = description.find("DF E0 E1");
    if (list != std::string::npos)
        description.insert(list + 2, " EC");
    return description;
}

class DdcPageTest : public test::UiTest {
protected:
    explicit DdcPageTest(std::string description = deskWithGameMode()) : UiTest(std::move(description)) {}
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
    }
    int monitorValue(const char* monitor, int code)
    {
        auto feature = machine().component<sim::DdcCiMonitors>().responder(monitor)->feature(static_cast<uint8_t>(code));
        return feature ? feature->current : -1;
    }
    int dellValue(int code) { return monitorValue(kDell, code); }
    // The machine times of the Dell's requests with this opcode and code.
    std::vector<uint64_t> dellRequestTimes(uint8_t opcode, int code, uint64_t sinceMs = 0)
    {
        std::vector<uint64_t> times;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(kDell).log()) {
            const auto& bytes = transaction.bytes;
            if (transaction.direction == sim::I2cTransaction::Direction::Write && bytes.size() >= 5 &&
                bytes[2] == opcode && bytes[3] == code && transaction.timeUs / 1000 >= sinceMs)
                times.push_back(transaction.timeUs / 1000);
        }
        return times;
    }
    // The values of every Set VCP of the code the monitor received.
    std::vector<int> writesTo(const char* monitor, int code)
    {
        std::vector<int> values;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(monitor).log()) {
            // 0x51, 0x84, 0x03, code, high, low, checksum
            const auto& bytes = transaction.bytes;
            if (transaction.direction == sim::I2cTransaction::Direction::Write && bytes.size() == 7 &&
                bytes[2] == 0x03 && bytes[3] == code)
                values.push_back(bytes[4] << 8 | bytes[5]);
        }
        return values;
    }
    std::vector<int> dellWrites(int code) { return writesTo(kDell, code); }
    // Holds the DDC thread until the returned job is released: what is asked meanwhile queues.
    std::shared_ptr<test::HoldJob> holdDdcThread()
    {
        auto hold = std::make_shared<test::HoldJob>();
        std::shared_ptr<VMK::WorkOperation> token;
        ddc().post(0, hold, &token, VMK::IVMKThread::kPostPriority);
        EXPECT_TRUE(token);
        EXPECT_TRUE(hold->waitUntilHeld());
        return hold;
    }
    // Waits until every job posted on the DDC thread so far has run.
    void drainDdcThread()
    {
        std::shared_ptr<VMK::WorkOperation> token;
        ddc().post(0, std::make_shared<test::CallJob>([] {}), &token, VMK::IVMKThread::kPostNormal);
        ASSERT_TRUE(token);
        token->wait(-1);
    }
    // The argument of the page's last "update_Data" call for this name.
    std::wstring lastUpdate(const std::wstring& name)
    {
        std::wstring last;
        for (const auto& arguments : page().callsOf(L"update_Data")) {
            if (!arguments.empty() && arguments[0].find(L"\"name\":\"" + name + L"\"") != std::wstring::npos)
                last = arguments[0];
        }
        return last;
    }
    bool pageShows(const std::wstring& name, int value)
    {
        pump();
        return lastUpdate(name).find(L"\"value\":" + std::to_wstring(value) + L",") != std::wstring::npos;
    }
    VMK::IDdc& ddc() { return *dynamic_cast<VMK::IDdc*>(product().getPlugin(VMK::kDdcPluginId)); }
    VMK::IDisplay& displays() { return *dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId)); }
    void waitForGamma()
    {
        VMK::IPlugin* gamma = product().getPlugin(VMK::kGammaPluginId);
        ASSERT_NE(gamma, nullptr);
        ASSERT_TRUE(test::waitUntil([gamma] { return gamma->getState() == VMK::kPluginRunning; }));
        drainWorker();
    }
    // The ramp the AOC's output shows.
    std::array<uint16_t, 768> aocRamp()
    {
        const sim::DisplayState state = machine().component<sim::Displays>().state();
        return machine().component<sim::Displays>().gammaRamp(*state.findSource(L"\\\\.\\DISPLAY2"));
    }
    std::wstring aocSettingsFile()
    {
        VMK::DisplayInfo record;
        EXPECT_TRUE(displays().getDisplayInfo(kAoc, record));
        std::wstring uid;
        displays().getUid(record, uid);
        std::wstring folder;
        VMK::currentStorage()->getFolder(VMK::IStorage::kCommonDataFolder, folder);
        return VMK::gammaFilePath(folder, uid, L"gdi.settings");
    }
};

TEST_F(DdcPageTest, APageWriteReachesTheMonitorAndComesBack)
{
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"50"}), L"true");
    EXPECT_TRUE(test::waitUntil([&] { return dellValue(0x10) == 50; }));
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 50); })) << lastUpdate(L"ddc.vcp16");
}

TEST_F(DdcPageTest, ASliderSendsAFewWritesAndEndsOnItsLastValue)
{
    // Stepped: the page's calls take no machine time, so the slider takes its second however
    // slow the host. On a running clock a busy two-core host stretched it to seconds, and the
    // writes its time allowed passed the bound below.
    clock().setStepped(true);
    const uint64_t start = clock().nowMs();
    // One value every 10 ms of machine time.
    for (int value = 1; value <= 100; ++value) {
        external(L"setData", {L"ddc.vcp16", std::to_wstring(value)});
        while (clock().nowMs() < start + 10u * static_cast<unsigned>(value))
            Sleep(1);
    }
    EXPECT_TRUE(test::waitUntil([&] { return dellValue(0x10) == 100; }));
    const std::vector<int> writes = dellWrites(0x10);
    ASSERT_FALSE(writes.empty());
    // The monitor needs 50 ms after every Set VCP: a second holds about twenty, and the
    // plug-in sends only the newest value waiting.
    EXPECT_LE(writes.size(), 25u);
    EXPECT_EQ(writes.back(), 100);
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 100); })) << lastUpdate(L"ddc.vcp16");
}

// The AOC does not speak DDC/CI: its members reach the gamma emulation with the same replies,
// its ramp and settings file change, and its notices carry its own position, so that a page
// showing the DELL never takes them for the DELL's.
TEST_F(DdcPageTest, TheMonitorWithoutDdcIsServedThroughTheGammaEmulation)
{
    waitForGamma();
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.2.16"}),
              LR"({"name":"ddc.vcp16","disp":2,"supported":1,"value":50,"min":0,"max":100})");
    // Its colour presets list the user presets it keeps too, the one it holds (User 1) among them.
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.2.20"}),
              LR"({"name":"ddc.vcp20","disp":2,"supported":1,"value":11,"values":["1","2","3","4","5","6","7","8","9","10","11","12","13"]})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"30"}), L"true");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"30"}), L"true") << "the value it holds is no refusal";
    // The one rule for page values holds for the emulation's controls too.
    for (const auto& refused : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"ddc.vcp.2.16", L"abc"}, {L"ddc.vcp.2.16", L"150"}, {L"ddc.vcp.2.20", L"14"}, {L"ddc.vcp.2.96", L"1"}}) {
        const std::wstring& member = refused.first;
        const std::wstring& value = refused.second;
        EXPECT_EQ(external(L"setData", {member, value}), L"false") << member.size() << " " << value.size();
        EXPECT_TRUE(test::waitUntil([&] {
            pump();
            return lastUpdate(L"evt.value_refused").find(L"\"value\":\"" + value + L"\"") != std::wstring::npos;
        }));
    }
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.20", L"12"}), L"true") << "a user preset, whose gains it keeps";
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.20", L"11"}), L"true");
    drainWorker();
    EXPECT_EQ(aocRamp()[255], 58981); // 65535 + (0.3 - 0.5) * 0.5 * 65536 + 0.5, truncated
    const std::vector<uint8_t> file = test::fileBytes(aocSettingsFile());
    ASSERT_EQ(file.size(), 88u);
    double brightness = 0;
    std::memcpy(&brightness, file.data() + 8, sizeof brightness);
    EXPECT_EQ(brightness, 0.3);
    EXPECT_TRUE(test::waitUntil([&] {
        pump();
        return lastUpdate(L"ddc.vcp16").find(LR"("value":30,"disp":2,)") != std::wstring::npos;
    })) << lastUpdate(L"ddc.vcp16");
    EXPECT_EQ(dellValue(0x10), 75);
    EXPECT_NE(external(L"getData", {L"ddc.vcp.1.16"}).find(LR"("disp":1,"supported":1,"value":75,)"), std::wstring::npos);
    // Several monitors at once remain the DDC/CI plug-in's.
    EXPECT_EQ(external(L"getData", {L"ddc.batch16"}), LR"({"name":"ddc.batch16","values":["1"]})");
}

// A setting the emulation cannot save (a file another user wrote) is told to the page, for the
// monitor it concerns.
TEST_F(DdcPageTest, ASettingThatCannotBeSavedIsToldToThePage)
{
    waitForGamma();
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"30"}), L"true");
    drainWorker();
    ASSERT_TRUE(SetFileAttributesW(aocSettingsFile().c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"40"}), L"true");
    drainWorker();
    const std::wstring expected = L"{\"name\":\"ddc.save_failed\",\"disp\":2,\"value\":" +
                                  VMK::JsonHelper::quote(aocSettingsFile()) + L"}";
    EXPECT_TRUE(test::waitUntil([&] {
        pump();
        return lastUpdate(L"ddc.save_failed") == expected;
    })) << lastUpdate(L"ddc.save_failed");
}

// With the AOC current, the page's plain members, its read-back and its factory reset are the
// emulation's; "ddc.display" tells the page which monitor it shows and how.
TEST_F(DdcPageTest, TheCurrentMonitorWithoutDdcAnswersThePlainMembersAndResetsToNeutral)
{
    waitForGamma();
    EXPECT_EQ(external(L"getData", {L"ddc.display"}), LR"({"name":"ddc.display","disp":1,"ddc":1,"gamma":0})");
    displays().setCurrentDisplay(kAoc);
    EXPECT_EQ(external(L"getData", {L"ddc.display"}), LR"({"name":"ddc.display","disp":2,"ddc":0,"gamma":1})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp18", L"80"}), L"true");
    page().defineFunction(L"ddc_sync_callback", nullptr);
    external(L"call", {L"ddc.update", L"18"});
    pump();
    ASSERT_FALSE(page().callsOf(L"ddc_sync_callback").empty());
    EXPECT_NE(page().callsOf(L"ddc_sync_callback").back()[0].find(LR"("vcp":18,"value":80,"disp":2)"), std::wstring::npos);
    drainWorker();
    ASSERT_EQ(aocRamp()[128], 37830); // 128 * 257 * 1.15 + 0.5, truncated

    external(L"call", {L"ddc.reset", L""});
    drainWorker();
    EXPECT_EQ(aocRamp()[128], 128 * 257);
    EXPECT_EQ(aocRamp()[255], 65535);
    EXPECT_NE(external(L"getData", {L"ddc.vcp18"}).find(LR"("value":50,)"), std::wstring::npos);
    EXPECT_TRUE(dellWrites(0x04).empty()) << "the DELL is not reset";
}

TEST_F(DdcPageTest, TheGameModeIsReadBack300MsAfterItsWriteWithoutHoldingThePage)
{
    // Stepped: a host's stall while the page calls would otherwise pass for the page being held
    // until the read-back.
    clock().setStepped(true);
    const uint64_t before = clock().nowMs();
    EXPECT_EQ(external(L"setData", {L"ddc.vcp236", L"1"}), L"true");
    EXPECT_LT(clock().nowMs() - before, 300u);
    // The enumeration read both values before.
    ASSERT_TRUE(test::waitUntil([&] { return !dellRequestTimes(0x01, 0x96, before).empty(); }));
    const std::vector<uint64_t> writes = dellRequestTimes(0x03, 0xEC, before);
    const std::vector<uint64_t> first = dellRequestTimes(0x01, 0x95, before);
    const std::vector<uint64_t> second = dellRequestTimes(0x01, 0x96, before);
    ASSERT_EQ(writes.size(), 1u);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_GE(first[0], writes[0] + 300);
    EXPECT_GE(second[0], first[0]);
}

// Records that the hotkey's event is being delivered.
class HotkeyWatch : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (args && args->key == L"crosshair_on_hotkey")
            delivering = true;
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::atomic<bool> delivering{false};
};

TEST_F(DdcPageTest, TheCrosshairHotkeyDoesNotWaitWhileAReadIsPublishing)
{
    ASSERT_TRUE(VMK::currentStorage()->setString(VMK::IStorage::kUserScope, L"dynamic_crosshair", L"1"));
    HotkeyWatch watch;
    product().addListener(VMK::kDataEventKind, VMK::kDdcPluginId, &watch);
    // A read on the DDC thread publishes its value while the hotkey's event is being delivered:
    // it waits for the bus, which the hotkey's handlers hold.
    VMK::IProduct* bus = &product();
    ddc().post(0, std::make_shared<test::CallJob>([&watch, bus] {
                   test::waitUntil([&watch] { return watch.delivering.load(); });
                   VMK::VcpEventArgs read(L"vcp16", 0, 0x10, 0, 100, 64);
                   bus->fireDataEvent(VMK::kDdcPluginId, &read);
               }),
               nullptr);
    std::atomic<bool> delivered{false};
    std::thread hotkey([&] {
        VMK::DataEventArgs on(L"crosshair_on_hotkey");
        product().fireDataEvent(VMK::kDdcPluginId, &on);
        delivered = true;
    });
    if (!test::waitUntil([&] { return delivered.load(); })) {
        // Both threads wait for each other for ever; nothing can be torn down.
        std::fprintf(stderr, "the hotkey's event never returned: the DDC and main threads hold each other\n");
        std::_Exit(1);
    }
    hotkey.join();
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 64); }));
    EXPECT_NE(lastUpdate(L"ddc.vcp249").find(LR"("value":"1")"), std::wstring::npos);
    product().removeListener(VMK::kDataEventKind, VMK::kDdcPluginId, &watch);
}

// The default desk on a system that refuses a gamma ramp straying more than 4/256 from identity.
class NarrowGammaPageTest : public DdcPageTest {
protected:
    NarrowGammaPageTest() : DdcPageTest(narrowGammaDesk()) {}
    static std::string narrowGammaDesk()
    {
        std::string description = sim::defaultMachineDescription();
        const size_t displays = description.find("<displays");
        if (displays != std::string::npos)
            description.insert(displays + 9, " gamma-range=\"4\"");
        return description;
    }
    double savedAocBrightness()
    {
        const std::vector<uint8_t> file = test::fileBytes(aocSettingsFile());
        double brightness = -1;
        if (file.size() == 88)
            std::memcpy(&brightness, file.data() + 8, sizeof brightness);
        return brightness;
    }
};

// The AOC's screen takes brightness 51 but not 60: the page hears the value the screen shows and
// that the change was not taken, and the file keeps what the screen showed.
TEST_F(NarrowGammaPageTest, ARampTheScreenDidNotTakeIsToldWithTheValueItShows)
{
    waitForGamma();
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"51"}), L"true");
    drainWorker();
    const std::array<uint16_t, 768> taken = aocRamp();
    EXPECT_EQ(taken[255], 65535);
    EXPECT_EQ(taken[0], 328); // (0.51 - 0.5) * 0.5 * 65536 + 0.5, truncated
    EXPECT_EQ(savedAocBrightness(), 0.51);

    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"60"}), L"true");
    drainWorker();
    EXPECT_TRUE(test::waitUntil([&] {
        pump();
        return lastUpdate(L"ddc.ramp_refused") == LR"({"name":"ddc.ramp_refused","vcp":16,"value":60,"disp":2})";
    })) << lastUpdate(L"ddc.ramp_refused");
    EXPECT_NE(lastUpdate(L"ddc.vcp16").find(LR"("value":51,"disp":2,)"), std::wstring::npos) << lastUpdate(L"ddc.vcp16");
    EXPECT_NE(external(L"getData", {L"ddc.vcp.2.16"}).find(LR"("value":51,)"), std::wstring::npos);
    EXPECT_EQ(aocRamp(), taken);
    EXPECT_EQ(savedAocBrightness(), 0.51);
    // What is kept is what the next change starts from: contrast alone is taken.
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.18", L"51"}), L"true");
    drainWorker();
    EXPECT_EQ(aocRamp()[0], 329) << "brightness 51 and contrast 51"; // 327.68 * 1.005 + 0.5, truncated
    EXPECT_EQ(savedAocBrightness(), 0.51);
}

// The default desk with a third monitor, started while the DELL slept; it wakes 30 s after the
// start (sim/machines/sleeping-monitor.xml). Machine time stands still while the test works.
class SleepingMonitorPageTest : public DdcPageTest {
protected:
    static constexpr int kDellDisplay = 0x10001;

    SleepingMonitorPageTest() : DdcPageTest(test::shippedMachine("sleeping-monitor")) { clock().setStepped(true); }
    VMK::IDdcSupport& ddcSupport() { return *dynamic_cast<VMK::IDdcSupport*>(product().getPlugin(VMK::kDdcPluginId)); }
    uint64_t sinceStartMs() { return (clock().nowUs() - clock().startUs()) / 1000; }
    std::array<uint16_t, 768> dellRamp()
    {
        const sim::DisplayState state = machine().component<sim::Displays>().state();
        return machine().component<sim::Displays>().gammaRamp(*state.findSource(L"\\\\.\\DISPLAY1"));
    }
};

// The page's writes give the DDC/CI plug-in its looks at the DELL: one while it sleeps finds
// nothing and that write stays on the ramp; the first after it woke finds DDC/CI, and that write
// reaches the monitor over DDC/CI while the ramp goes back to neutral. The page then shows the
// monitor's own answer.
TEST_F(SleepingMonitorPageTest, APageWriteAfterTheMonitorWokeBringsItsDdcCiBack)
{
    waitForGamma();
    EXPECT_EQ(external(L"getData", {L"ddc.display"}), LR"({"name":"ddc.display","disp":1,"ddc":0,"gamma":1})");
    while (sinceStartMs() < 10000)
        Sleep(100);
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.1.16", L"40"}), L"true");
    drainWorker();
    EXPECT_EQ(dellRamp()[255], 62258); // 65535 - 0.1 * 0.5 * 65536 + 0.5, truncated

    while (sinceStartMs() < 35000)
        Sleep(100);
    ASSERT_FALSE(ddcSupport().isDdcSupported(kDellDisplay)) << "nothing but the page looks at it";
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.1.16", L"60"}), L"true");
    ASSERT_TRUE(test::waitUntil([&] { return dellValue(0x10) == 60; })) << dellValue(0x10);
    EXPECT_EQ(dellWrites(0x10), std::vector<int>{60}) << "the write made while it slept is not sent";
    EXPECT_TRUE(test::waitUntil([&] {
        pump();
        return lastUpdate(L"ddc.support_changed") == LR"({"name":"ddc.support_changed","disp":1,"value":1})";
    })) << lastUpdate(L"ddc.support_changed");
    drainWorker();
    const std::array<uint16_t, 768> ramp = dellRamp();
    EXPECT_EQ(ramp[0], 0);
    EXPECT_EQ(ramp[128], 128 * 257);
    EXPECT_EQ(ramp[255], 65535);
    EXPECT_EQ(external(L"getData", {L"ddc.display"}), LR"({"name":"ddc.display","disp":1,"ddc":1,"gamma":0})");
    EXPECT_TRUE(test::waitUntil([&] {
        return external(L"getData", {L"ddc.vcp.1.16"}).find(LR"("disp":1,"supported":1,"value":60,)") !=
               std::wstring::npos;
    })) << external(L"getData", {L"ddc.vcp.1.16"});
}

// The page's own writes, to the current display's plain member, while the look they gave waits
// behind the DDC thread's work: the woken monitor gets the newest of them, once.
TEST_F(SleepingMonitorPageTest, ThePagesWritesDuringALookGiveTheWokenMonitorTheNewestValue)
{
    waitForGamma();
    while (sinceStartMs() < 35000)
        Sleep(100);
    ASSERT_FALSE(ddcSupport().isDdcSupported(kDellDisplay));
    const std::shared_ptr<test::HoldJob> hold = holdDdcThread();
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"30"}), L"true");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"45"}), L"true");
    hold->release();
    ASSERT_TRUE(test::waitUntil([&] { return dellValue(0x10) == 45; })) << dellValue(0x10);
    drainDdcThread();
    EXPECT_EQ(dellWrites(0x10), std::vector<int>{45});
}

// The presets' own reading of the woken DELL has the plug-in look again too: they are offered
// once it speaks DDC/CI.
TEST_F(SleepingMonitorPageTest, ThePresetsReadingOfTheWokenMonitorOffersThem)
{
    VMK::IPlugin* presets = product().getPlugin(VMK::kPresetPluginId);
    ASSERT_NE(presets, nullptr);
    ASSERT_TRUE(test::waitUntil([presets] { return presets->getState() == VMK::kPluginRunning; }));
    while (sinceStartMs() < 35000)
        Sleep(100);
    ASSERT_FALSE(ddcSupport().isDdcSupported(kDellDisplay));
    EXPECT_EQ(external(L"getData", {L"preset.names"}), LR"({"name":"preset.names","supported":0})");
    EXPECT_TRUE(test::waitUntil([&] { return ddcSupport().isDdcSupported(kDellDisplay); }));
    EXPECT_EQ(external(L"getData", {L"preset.names"}),
              LR"({"name":"preset.names","supported":1,"value":"Factory Default","values":[]})");
}

// The page on monitors that answer in odd ways (sim/machines/odd-monitors.xml).
class OddMonitorsPageTest : public DdcPageTest {
protected:
    OddMonitorsPageTest() : DdcPageTest(test::shippedMachine("odd-monitors")) {}
};

TEST_F(OddMonitorsPageTest, ACodeNeverReadShowsNoAnswerUntilTheMonitorTellsItsValue)
{
    // The fifth monitor lists its colour preset (VCP 0x14), which nothing has read: no value
    // yet, rather than a control at 0, and the monitor is asked.
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.5.20"}),
              LR"({"name":"ddc.vcp20","disp":5,"supported":1,"answered":0,"values":["5","8","11"]})");
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp20", 8); })) << lastUpdate(L"ddc.vcp20");
    EXPECT_NE(external(L"getData", {L"ddc.vcp.5.20"}).find(LR"("value":8)"), std::wstring::npos);
    // The third lists its contrast but answered that it has none: not supported.
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.3.18"}), LR"({"name":"ddc.vcp18","disp":3,"supported":0})");
}

TEST_F(OddMonitorsPageTest, AWriteTheMonitorDidNotTakeIsToldToThePage)
{
    machine().component<sim::DdcCiMonitors>().bus("muddled").detach(sim::DdcCiResponder::kAddress);
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.5.16", L"20"}), L"true");
    EXPECT_TRUE(test::waitUntil([&] {
        pump();
        return !lastUpdate(L"ddc.write_refused").empty();
    }));
    EXPECT_EQ(lastUpdate(L"ddc.write_refused"),
              LR"({"name":"ddc.write_refused","vcp":16,"value":20,"disp":5,"monitor":"NEC LCD1560M"})");
    // The slider goes back to what the monitor held.
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 30); })) << lastUpdate(L"ddc.vcp16");
}

// The page on monitors whose firmware answers what it cannot hold (sim/machines/slow-monitors.xml).
class SlowMonitorsPageTest : public DdcPageTest {
protected:
    SlowMonitorsPageTest() : DdcPageTest(test::shippedMachine("slow-monitors")) {}
};

TEST_F(SlowMonitorsPageTest, BrightnessAboveItsMaximumIsASliderWithoutAValueUntilThePageSetsIt)
{
    // 140 of 100: the monitor has answered, its value is not known, the slider keeps its range.
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.1.16"}),
              LR"({"name":"ddc.vcp16","disp":1,"supported":1,"known":0,"min":0,"max":100})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.1.16", L"60"}), L"true");
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 60); })) << lastUpdate(L"ddc.vcp16");
    EXPECT_NE(lastUpdate(L"ddc.vcp16").find(LR"("max":100)"), std::wstring::npos) << lastUpdate(L"ddc.vcp16");
    EXPECT_TRUE(test::waitUntil([&] {
        return machine().component<sim::DdcCiMonitors>().responder("over-maximum")->feature(0x10)->current == 60;
    }));
}

// A read the page asked for just before it set a value, which runs first and reads the 140 of
// 100 the monitor still holds: the value the page set stays, rather than turning unknown.
TEST_F(SlowMonitorsPageTest, AValueThePageSetIsNotWipedByAReadOfTheOldOne)
{
    clock().setStepped(true);
    const std::shared_ptr<test::HoldJob> hold = holdDdcThread();
    external(L"call", {L"ddc.update", L"16"});
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"60"}), L"true");
    hold->release();
    ASSERT_TRUE(test::waitUntil([&] { return monitorValue("over-maximum", 0x10) == 60; }));
    drainDdcThread();
    EXPECT_TRUE(pageShows(L"ddc.vcp16", 60)) << lastUpdate(L"ddc.vcp16");
    for (const auto& arguments : page().callsOf(L"update_Data"))
        EXPECT_EQ(arguments[0].find(LR"("name":"ddc.vcp16","supported":1,"known":0)"), std::wstring::npos) << arguments[0];
}

// The page on monitors that need time after a write (sim/machines/settling-monitors.xml), with
// the hasty one current: it ignores a write that comes within a second of the one before.
class SettlingMonitorsPageTest : public DdcPageTest {
protected:
    static constexpr DWORD kHasty = 0x10004;

    explicit SettlingMonitorsPageTest(std::string description = test::shippedMachine("settling-monitors"))
        : DdcPageTest(std::move(description))
    {
        clock().setStepped(true);
    }
    void SetUp() override
    {
        DdcPageTest::SetUp();
        page().defineFunction(L"ddc_sync_callback", nullptr);
        displays().setCurrentDisplay(kHasty);
    }
    // The person drags the brightness slider through `values`, `gapMs` apart, and lets it go on
    // the last, as the Monitor page calls: a write for each movement ("input"), then the let-go
    // write and its read ("change").
    void drag(const std::vector<int>& values, DWORD gapMs)
    {
        for (const int value : values) {
            external(L"setData", {L"ddc.vcp16", std::to_wstring(value)});
            Sleep(gapMs);
        }
        external(L"setData", {L"ddc.vcp16", std::to_wstring(values.back())});
        external(L"call", {L"ddc.update", L"16"});
    }
    // How many Get VCP of the code the monitor received.
    size_t readsOf(const char* monitor, int code)
    {
        size_t reads = 0;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(monitor).log()) {
            // 0x51, 0x82, 0x01, code, checksum
            const auto& bytes = transaction.bytes;
            reads += transaction.direction == sim::I2cTransaction::Direction::Write && bytes.size() == 5 &&
                     bytes[2] == 0x01 && bytes[3] == code;
        }
        return reads;
    }
    // Whether the page's read of brightness came back with `value`.
    bool readBack(int value)
    {
        pump();
        for (const auto& arguments : page().callsOf(L"ddc_sync_callback"))
            if (arguments[0].find(LR"("vcp":16,"value":)" + std::to_wstring(value) + L",") != std::wstring::npos)
                return true;
        return false;
    }
};

TEST_F(SettlingMonitorsPageTest, TheLastValueOfADragLandsThoughTheMonitorIgnoredItAndThePagesReadSawTheFirst)
{
    const size_t before = readsOf("hasty", 0x10);
    drag({70, 50, 30}, 300);
    // The page's own read, right after the let-go, finds the 70 the monitor kept: a write just
    // sent says otherwise, so the page is not shown it.
    ASSERT_TRUE(test::waitUntil([&] { return readsOf("hasty", 0x10) > before; }));
    ASSERT_TRUE(test::waitUntil([&] { return monitorValue("hasty", 0x10) == 30; })) << monitorValue("hasty", 0x10);
    EXPECT_EQ(writesTo("hasty", 0x10).front(), 70);
    EXPECT_EQ(writesTo("hasty", 0x10).back(), 30);
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 30); })) << lastUpdate(L"ddc.vcp16");
    EXPECT_FALSE(readBack(70));
}

TEST_F(SettlingMonitorsPageTest, AChangeOnTheMonitorsMenuAfterTheValueLandedStays)
{
    drag({60}, 0);
    // The page's read returns the value: the monitor took it.
    ASSERT_TRUE(test::waitUntil([&] { return readBack(60); }));
    const size_t writes = writesTo("hasty", 0x10).size();
    ASSERT_TRUE(machine().component<sim::DdcCiMonitors>().responder("hasty")->userSetValue(0x10, 20));
    // Past the read-back after the writes, which finds 20.
    Sleep(3000);
    drainDdcThread();
    EXPECT_EQ(monitorValue("hasty", 0x10), 20);
    EXPECT_EQ(writesTo("hasty", 0x10).size(), writes);
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 20); })) << lastUpdate(L"ddc.vcp16");
}

// The fading panel of the same desk current: it takes each write but answers its brightness from
// before for 2 s after each one.
class FadingMonitorPageTest : public SettlingMonitorsPageTest {
protected:
    static constexpr DWORD kFading = 0x10007;

    using SettlingMonitorsPageTest::SettlingMonitorsPageTest;

    void SetUp() override
    {
        SettlingMonitorsPageTest::SetUp();
        displays().setCurrentDisplay(kFading);
        ASSERT_TRUE(test::waitUntil([&] {
            return external(L"getData", {L"ddc.vcp16"}).find(LR"("value":75,)") != std::wstring::npos;
        })) << external(L"getData", {L"ddc.vcp16"});
        shownBefore = page().callsOf(L"update_Data").size();
        syncedBefore = page().callsOf(L"ddc_sync_callback").size();
    }
    // The brightness values the page was given since the set-up, as notices and as answers to its
    // reads.
    std::vector<int> brightnessShownSince()
    {
        pump();
        std::vector<int> values;
        const auto take = [&](const std::vector<std::vector<std::wstring>>& calls, size_t from, const std::wstring& mark) {
            for (size_t i = from; i < calls.size(); ++i) {
                const std::wstring& reply = calls[i].empty() ? std::wstring() : calls[i][0];
                const size_t value = reply.find(LR"("value":)");
                if (reply.find(mark) != std::wstring::npos && value != std::wstring::npos)
                    values.push_back(std::stoi(reply.substr(value + 8)));
            }
        };
        take(page().callsOf(L"update_Data"), shownBefore, LR"("name":"ddc.vcp16")");
        take(page().callsOf(L"ddc_sync_callback"), syncedBefore, LR"("vcp":16,)");
        return values;
    }

    // The panel set back to 75 at its buttons, and the page showing it, well past anything left
    // of a round before: the machine time the next round starts.
    uint64_t startFromSeventyFive()
    {
        EXPECT_TRUE(machine().component<sim::DdcCiMonitors>().responder("fading")->userSetValue(0x10, 75));
        external(L"call", {L"ddc.update", L"16"});
        EXPECT_TRUE(test::waitUntil([&] {
            return external(L"getData", {L"ddc.vcp16"}).find(LR"("value":75,)") != std::wstring::npos;
        })) << external(L"getData", {L"ddc.vcp16"});
        Sleep(6000);
        drainDdcThread();
        return clock().nowMs();
    }
    // The panel's Set VCP of brightness since `startMs` are the slider's write of 30 (and its
    // let-go, unless the two became one), all less than `beforeMs` after it: nothing was sent again.
    void expectOnlyTheSlidersThirty(uint64_t startMs, uint64_t beforeMs)
    {
        size_t writes = 0;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus("fading").log()) {
            const auto& bytes = transaction.bytes;
            const uint64_t atMs = transaction.timeUs / 1000;
            if (transaction.direction != sim::I2cTransaction::Direction::Write || atMs < startMs || bytes.size() != 7 ||
                bytes[2] != 0x03 || bytes[3] != 0x10)
                continue;
            ++writes;
            EXPECT_EQ(bytes[4] << 8 | bytes[5], 30) << "at " << atMs - startMs << " ms";
            EXPECT_LT(atMs - startMs, beforeMs);
        }
        EXPECT_GT(writes, 0u);
    }

    size_t shownBefore = 0;
    size_t syncedBefore = 0;
};

// A drag from 75 to 30: the panel answers 75 to the page's read at the let-go and to the
// read-back after it, so 30 is sent once more; it answers 75 to the read-back after that too,
// which is not shown either, and 30 once it has settled. The page never goes back to 75 and ends
// where the monitor is; a change at the monitor's menu after that stays.
TEST_F(FadingMonitorPageTest, ADragEndsOnTheValueTheMonitorHoldsAndNeverShowsTheOldOneItStillAnswers)
{
    drag({70, 50, 30}, 300);
    Sleep(10000);
    drainDdcThread();
    EXPECT_EQ(monitorValue("fading", 0x10), 30);
    // The drag, its let-go and the one value sent once more: nothing else.
    EXPECT_EQ(writesTo("fading", 0x10), (std::vector<int>{70, 50, 30, 30, 30}));
    EXPECT_TRUE(pageShows(L"ddc.vcp16", 30)) << lastUpdate(L"ddc.vcp16");
    EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(LR"("value":30,)"), std::wstring::npos);
    const std::vector<int> shown = brightnessShownSince();
    EXPECT_EQ(std::count(shown.begin(), shown.end(), 75), 0) << ::testing::PrintToString(shown);

    ASSERT_TRUE(machine().component<sim::DdcCiMonitors>().responder("fading")->userSetValue(0x10, 20));
    external(L"call", {L"ddc.update", L"16"});
    EXPECT_TRUE(test::waitUntil([&] { return readBack(20); }));
    Sleep(6000);
    drainDdcThread();
    EXPECT_EQ(monitorValue("fading", 0x10), 20);
    EXPECT_EQ(writesTo("fading", 0x10).size(), 5u);
    EXPECT_TRUE(pageShows(L"ddc.vcp16", 20)) << lastUpdate(L"ddc.vcp16");
}

// Set at the monitor's menu while its answers after the drag are held back: a value the program
// never sent is the monitor's own, so the page shows it by the time the bound, 5 s after the
// person's write, has passed, and nothing overwrites it.
TEST_F(FadingMonitorPageTest, AChangeAtTheMenuWhileTheAnswerIsHeldBackIsShownAndNeverOverwritten)
{
    const uint64_t start = clock().nowMs();
    drag({50}, 0);
    // Past the read-back that finds 75 and sends 50 once more, and the one after it, held back.
    Sleep(static_cast<DWORD>(start + 3500 - clock().nowMs()));
    const size_t writes = writesTo("fading", 0x10).size();
    ASSERT_TRUE(machine().component<sim::DdcCiMonitors>().responder("fading")->userSetValue(0x10, 20));
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 20); })) << lastUpdate(L"ddc.vcp16");
    EXPECT_LE(clock().nowMs(), start + 5500);
    Sleep(3000);
    drainDdcThread();
    EXPECT_EQ(monitorValue("fading", 0x10), 20);
    EXPECT_EQ(writesTo("fading", 0x10).size(), writes);
    EXPECT_TRUE(pageShows(L"ddc.vcp16", 20)) << lastUpdate(L"ddc.vcp16");
}

// The settling desk with another habit of its fading panel in place of its value from before for
// 2 s after each write.
std::string settlingMonitorsWithFadingPanel(const std::string& habit)
{
    std::string description = test::shippedMachine("settling-monitors");
    const std::string fade = R"(old-value-after-write-ms="2000")";
    const size_t at = description.find(fade);
    if (at == std::string::npos)
        throw std::runtime_error("settling-monitors.xml lacks its fading panel");
    description.replace(at, fade.size(), habit);
    return description;
}

// The fading panel answering its value from before for 4 s after each write.
class LongFadingMonitorPageTest : public FadingMonitorPageTest {
protected:
    LongFadingMonitorPageTest()
        : FadingMonitorPageTest(settlingMonitorsWithFadingPanel(R"(old-value-after-write-ms="4000")"))
    {
    }
};

// The slider sets 30 at 0.1 s (from 75); the panel answers 75 for 4 s, and the person sets 80 at
// its buttons meanwhile: a value the program never sent is the monitor's own, so the monitor
// ends on 80, the page shows it, and 30 is not sent again.
TEST_F(LongFadingMonitorPageTest, AChangeAtTheMenuDuringTheHoldIsShownAndNeverOverwritten)
{
    for (const uint64_t menuAtMs : {600u, 1500u}) {
        SCOPED_TRACE(menuAtMs);
        const uint64_t start = startFromSeventyFive();
        Sleep(100);
        drag({30}, 0);
        Sleep(static_cast<DWORD>(start + menuAtMs - clock().nowMs()));
        ASSERT_TRUE(machine().component<sim::DdcCiMonitors>().responder("fading")->userSetValue(0x10, 80));
        Sleep(static_cast<DWORD>(start + 9000 - clock().nowMs()));
        drainDdcThread();
        // Nothing after the menu's change.
        expectOnlyTheSlidersThirty(start, menuAtMs);
        EXPECT_EQ(monitorValue("fading", 0x10), 80);
        EXPECT_TRUE(pageShows(L"ddc.vcp16", 80)) << lastUpdate(L"ddc.vcp16");
        EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(LR"("value":80,)"), std::wstring::npos);
    }
}

// The fading panel as a backlight that glides instead: it answers the values on its way from the
// old value to the new one over 2 s after each write.
class GlidingMonitorPageTest : public FadingMonitorPageTest {
protected:
    GlidingMonitorPageTest()
        : FadingMonitorPageTest(settlingMonitorsWithFadingPanel(R"(ramp-after-write-ms="2000")"))
    {
    }
};

// The slider sets 30 from 75; the panel answers the values on its way for 2 s, which the page's
// read at the let-go and the read-back after it find: the page never shows them and keeps 30, and
// 30 is not sent again.
TEST_F(GlidingMonitorPageTest, TheValuesOnTheWayAreNotShownAndTheValueSentIsNotSentAgain)
{
    const uint64_t start = clock().nowMs();
    drag({30}, 0);
    Sleep(10000);
    drainDdcThread();
    EXPECT_EQ(monitorValue("fading", 0x10), 30);
    expectOnlyTheSlidersThirty(start, 500);
    const std::vector<int> shown = brightnessShownSince();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](int value) { return value == 30; }))
        << ::testing::PrintToString(shown);
    EXPECT_TRUE(pageShows(L"ddc.vcp16", 30)) << lastUpdate(L"ddc.vcp16");
    EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(LR"("value":30,)"), std::wstring::npos);
}

// The person sets a value at the monitor's buttons while it glides to 30 from 75: one beyond the
// way (80) is shown at once, one on the way (50) once two reads find it; either stays, and 30 is
// not sent again.
TEST_F(GlidingMonitorPageTest, AChangeAtTheMenuWhileItGlidesIsShownAndNeverOverwritten)
{
    const struct {
        uint64_t menuAtMs;
        int menuValue;
    } cases[] = {{600, 80}, {1500, 80}, {1500, 50}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.menuValue << " at " << c.menuAtMs << " ms");
        const uint64_t start = startFromSeventyFive();
        Sleep(100);
        drag({30}, 0);
        Sleep(static_cast<DWORD>(start + c.menuAtMs - clock().nowMs()));
        ASSERT_TRUE(machine().component<sim::DdcCiMonitors>().responder("fading")->userSetValue(0x10, c.menuValue));
        // Within the next reads, long before the 5 s after the write in which the monitor may
        // still be on its way.
        EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", c.menuValue); })) << lastUpdate(L"ddc.vcp16");
        EXPECT_LE(clock().nowMs(), start + c.menuAtMs + 1500);
        Sleep(static_cast<DWORD>(start + 9000 - clock().nowMs()));
        drainDdcThread();
        expectOnlyTheSlidersThirty(start, c.menuAtMs);
        EXPECT_EQ(monitorValue("fading", 0x10), c.menuValue);
        EXPECT_TRUE(pageShows(L"ddc.vcp16", c.menuValue)) << lastUpdate(L"ddc.vcp16");
        EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(L"\"value\":" + std::to_wstring(c.menuValue) + L","),
                  std::wstring::npos);
    }
}

// A drag from 75 to 30 in steps of 5, each sent as it comes: the panel glides after each one and
// passes the drag's values on its way to 30, where the read-backs may find it. The page shows none
// but the values asked for and ends on 30, and 30 is not sent again.
TEST_F(GlidingMonitorPageTest, ADragAcrossTheGlideIsNotSentAgainWhereTheReadsFindItPassingItsValues)
{
    const std::vector<int> values = {70, 65, 60, 55, 50, 45, 40, 35, 30};
    for (const DWORD gapMs : {120u, 200u}) {
        SCOPED_TRACE(gapMs);
        const uint64_t start = startFromSeventyFive();
        pump();
        shownBefore = page().callsOf(L"update_Data").size();
        syncedBefore = page().callsOf(L"ddc_sync_callback").size();
        drag(values, gapMs);
        const uint64_t letGoMs = clock().nowMs();
        Sleep(10000);
        drainDdcThread();
        EXPECT_EQ(monitorValue("fading", 0x10), 30);
        // The drag's values and its let-go, each sent at most once, none after the let-go's.
        std::vector<int> thirties;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus("fading").log()) {
            const auto& bytes = transaction.bytes;
            const uint64_t atMs = transaction.timeUs / 1000;
            if (transaction.direction != sim::I2cTransaction::Direction::Write || atMs < start ||
                bytes.size() != 7 || bytes[2] != 0x03 || bytes[3] != 0x10)
                continue;
            EXPECT_LT(atMs, letGoMs + 500) << "a write of " << (bytes[4] << 8 | bytes[5]);
            if ((bytes[4] << 8 | bytes[5]) == 30)
                thirties.push_back(static_cast<int>(atMs - start));
        }
        EXPECT_LE(thirties.size(), 2u) << ::testing::PrintToString(thirties);
        const std::vector<int> shown = brightnessShownSince();
        EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [&](int value) {
            return std::find(values.begin(), values.end(), value) != values.end();
        })) << ::testing::PrintToString(shown);
        EXPECT_TRUE(pageShows(L"ddc.vcp16", 30)) << lastUpdate(L"ddc.vcp16");
    }
}

// The shipped NVIDIA desk with its ViewSonic (the third monitor) needing 100 ms before each
// reply, more than Windows' monitor API waits: the page as the person uses it, with and without
// the NVIDIA library through which the display SDK reaches the monitor.
class SlowViewSonicPageTest : public DdcPageTest {
protected:
    static constexpr DWORD kViewSonic = 0x10003;

    explicit SlowViewSonicPageTest(bool gpuLibrary) : DdcPageTest(test::nvidiaDeskWithSlowViewSonic(100, gpuLibrary))
    {
        clock().setStepped(true);
    }
    void SetUp() override
    {
        DdcPageTest::SetUp();
        waitForGamma();
        // A monitor the display SDK serves beside the others is read after the plug-in runs.
        auto* plugin = dynamic_cast<VMK::DdcPlugin*>(product().getPlugin(VMK::kDdcPluginId));
        ASSERT_NE(plugin, nullptr);
        ASSERT_TRUE(test::waitUntil([plugin] { return !plugin->isEnumerating(kViewSonic); }));
        displays().setCurrentDisplay(kViewSonic);
    }
    std::array<uint16_t, 768> viewSonicRamp()
    {
        const sim::DisplayState state = machine().component<sim::Displays>().state();
        return machine().component<sim::Displays>().gammaRamp(*state.findSource(L"\\\\.\\DISPLAY3"));
    }
};

class SlowViewSonicOnNvidiaPageTest : public SlowViewSonicPageTest {
protected:
    SlowViewSonicOnNvidiaPageTest() : SlowViewSonicPageTest(true) {}
};

TEST_F(SlowViewSonicOnNvidiaPageTest, ItsBrightnessFromThePageReachesItsBusAndNotTheGammaRamp)
{
    EXPECT_EQ(external(L"getData", {L"ddc.display"}), LR"({"name":"ddc.display","disp":3,"ddc":1,"gamma":0})");
    EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(LR"("value":40,)"), std::wstring::npos)
        << external(L"getData", {L"ddc.vcp16"});
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"30"}), L"true");
    EXPECT_TRUE(test::waitUntil([&] { return monitorValue("slow", 0x10) == 30; }));
    EXPECT_EQ(writesTo("slow", 0x10), std::vector<int>{30});
    EXPECT_TRUE(test::waitUntil([&] { return pageShows(L"ddc.vcp16", 30); })) << lastUpdate(L"ddc.vcp16");
    drainWorker();
    EXPECT_EQ(viewSonicRamp()[128], 128 * 257) << "the screen's ramp stays neutral";
    EXPECT_EQ(viewSonicRamp()[255], 65535);
}

class SlowViewSonicWithoutGpuLibraryPageTest : public SlowViewSonicPageTest {
protected:
    SlowViewSonicWithoutGpuLibraryPageTest() : SlowViewSonicPageTest(false) {}
};

TEST_F(SlowViewSonicWithoutGpuLibraryPageTest, ItsBrightnessFromThePageGoesToTheGammaRamp)
{
    EXPECT_EQ(external(L"getData", {L"ddc.display"}), LR"({"name":"ddc.display","disp":3,"ddc":0,"gamma":1})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"30"}), L"true");
    drainWorker();
    EXPECT_EQ(viewSonicRamp()[255], 58981); // 65535 + (0.3 - 0.5) * 0.5 * 65536 + 0.5, truncated
    EXPECT_TRUE(writesTo("slow", 0x10).empty());
    EXPECT_EQ(monitorValue("slow", 0x10), 40);
}

} // namespace
