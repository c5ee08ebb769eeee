// The "ddc" view model in the product on the default machine: the page's writes reach the
// Dell's own VCP table and come back as page calls; the AOC without DDC/CI has no codes.
#include "UiFixture.h"
#include "support/CallJob.h"

#include <IDdc.h>
#include <IDataEvent.h>
#include <IEvent.h>
#include <IVMKJob.h>
#include <VcpEventArgs.h>
#include <WorkResult.h>

#include <presenter/CurrentProduct.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <thread>

namespace {

constexpr const char* kDell = "dell-s2817q";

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
    DdcPageTest() : UiTest(deskWithGameMode()) {}
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
    }
    int dellValue(int code)
    {
        auto feature = machine().component<sim::DdcCiMonitors>().responder(kDell)->feature(static_cast<uint8_t>(code));
        return feature ? feature->current : -1;
    }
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
    // The values of every Set VCP of the code the Dell received.
    std::vector<int> dellWrites(int code)
    {
        std::vector<int> values;
        for (const sim::I2cTransaction& transaction : machine().component<sim::DdcCiMonitors>().bus(kDell).log()) {
            // 0x51, 0x84, 0x03, code, high, low, checksum
            const auto& bytes = transaction.bytes;
            if (transaction.direction == sim::I2cTransaction::Direction::Write && bytes.size() == 7 &&
                bytes[2] == 0x03 && bytes[3] == code)
                values.push_back(bytes[4] << 8 | bytes[5]);
        }
        return values;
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

TEST_F(DdcPageTest, TheMonitorWithoutDdcHasNoCodes)
{
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.2.16"}), LR"({"name":"ddc.vcp16","disp":2,"supported":0})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"30"}), L"false");
    EXPECT_EQ(external(L"getData", {L"ddc.batch16"}), LR"({"name":"ddc.batch16","values":["1"]})");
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

} // namespace
