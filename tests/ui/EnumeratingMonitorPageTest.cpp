// The Monitor page's writes to a monitor whose enumeration has not ended when the DDC/CI plug-in
// tells that it runs: on the NVIDIA desk (sim/machines/real-monitors-nvidia.xml, stepped clock)
// a ViewSonic that needs 100 ms before each reply is read through the display SDK after the
// others. What the page writes meanwhile waits for that enumeration; a code the monitor lists
// lands, one it does not list is refused then, with that reason.
#include "FakeDdcPlugins.h"
#include "UiFixture.h"
#include "support/BrandDesk.h"
#include "support/CallJob.h"

#include <DdcPlugin.h>
#include <IDdcSupport.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <ValueCheck.h>

#include <viewmodels/DDC_VM_Tavo.h>

#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr DWORD kNec = 0x10002;
constexpr DWORD kViewSonic = 0x10003;

// The NVIDIA desk with its ViewSonic at `replyMs` a reply and, with `slowNec`, its NEC at 100 ms.
std::string deskWithSlowMonitors(bool slowNec, int replyMs = 100)
{
    std::string description = test::nvidiaDeskWithSlowViewSonic(replyMs, true);
    if (slowNec) {
        const size_t nec = description.find(R"(id="null-end")");
        const size_t end = description.find("</ddcci>", nec);
        if (nec == std::string::npos || end == std::string::npos)
            throw std::runtime_error("real-monitors-nvidia.xml lacks its NEC");
        description.insert(end, R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)");
    }
    return description;
}

class EnumeratingMonitorPageTest : public test::UiTest {
protected:
    explicit EnumeratingMonitorPageTest(bool slowNec = false, int replyMs = 100)
        : UiTest(deskWithSlowMonitors(slowNec, replyMs))
    {
        clock().setStepped(true);
    }
    void SetUp() override
    {
        startProduct();
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
        plugin_ = dynamic_cast<VMK::DdcPlugin*>(product().getPlugin(VMK::kDdcPluginId));
        ASSERT_NE(plugin_, nullptr);
        dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->setCurrentDisplay(kViewSonic);
        // The plug-in has told that it runs; the ViewSonic is still being read.
        ASSERT_EQ(product().getPlugin(VMK::kDdcPluginId)->getState(), VMK::kPluginRunning);
        ASSERT_TRUE(plugin_->isEnumerating(kViewSonic));
    }
    bool enumerating(DWORD display) { return plugin_->isEnumerating(static_cast<int>(display)); }
    void waitForTheEnumerations()
    {
        ASSERT_TRUE(test::waitUntil([&] { return !enumerating(kViewSonic) && !enumerating(kNec); }));
        std::shared_ptr<VMK::WorkOperation> token;
        plugin_->post(0, std::make_shared<test::CallJob>([] {}), &token, VMK::IVMKThread::kPostNormal);
        ASSERT_TRUE(token);
        token->wait(-1);
    }
    sim::DdcCiMonitors& monitors() { return machine().component<sim::DdcCiMonitors>(); }
    int monitorHolds(const char* monitor, int code)
    {
        auto feature = monitors().responder(monitor)->feature(static_cast<uint8_t>(code));
        return feature ? feature->current : -1;
    }
    // The values of every Set VCP of the code the monitor received.
    std::vector<int> writesTo(const char* monitor, int code)
    {
        std::vector<int> values;
        for (const sim::I2cTransaction& transaction : monitors().bus(monitor).log()) {
            // 0x51, 0x84, 0x03, code, high, low, checksum
            const auto& bytes = transaction.bytes;
            if (transaction.direction == sim::I2cTransaction::Direction::Write && bytes.size() == 7 &&
                bytes[2] == 0x03 && bytes[3] == code)
                values.push_back(bytes[4] << 8 | bytes[5]);
        }
        return values;
    }
    // Every "update_Data" the page had that holds `text`.
    std::vector<std::wstring> updatesWith(const std::wstring& text)
    {
        pump();
        std::vector<std::wstring> found;
        for (const auto& arguments : page().callsOf(L"update_Data"))
            if (!arguments.empty() && arguments[0].find(text) != std::wstring::npos)
                found.push_back(arguments[0]);
        return found;
    }

    VMK::DdcPlugin* plugin_ = nullptr;
};

// The first view of the page shows the monitor as being read, not as lacking its controls; the
// brightness it writes then, twice a second apart, and an input switch land once the monitor is
// decided, and nothing is refused.
TEST_F(EnumeratingMonitorPageTest, WritesWhileTheMonitorIsReadLandOnceItIsDecided)
{
    EXPECT_EQ(external(L"getData", {L"ddc.vcp16"}), LR"({"name":"ddc.vcp16","disp":0,"supported":0,"reading":1})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"45"}), L"true");
    Sleep(1000);
    ASSERT_TRUE(enumerating(kViewSonic)) << "the second write must also come while the monitor is read";
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"50"}), L"true");
    external(L"call", {L"ddc.set", L"96,17"});
    waitForTheEnumerations();
    // The simulated ViewSonic keeps no input of its own: its bus shows the switch.
    ASSERT_TRUE(test::waitUntil([&] { return monitorHolds("slow", 0x10) == 50 && !writesTo("slow", 0x60).empty(); }))
        << monitorHolds("slow", 0x10);
    EXPECT_EQ(writesTo("slow", 0x10), std::vector<int>{50}) << "the newest value of the code is sent, once";
    EXPECT_EQ(writesTo("slow", 0x60), std::vector<int>{17});
    EXPECT_TRUE(updatesWith(L"refused").empty()) << updatesWith(L"refused").front();
    EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(LR"("supported":1,"value":50,)"), std::wstring::npos)
        << external(L"getData", {L"ddc.vcp16"});
}

// A code the monitor does not list, written while its capabilities were not known, is refused
// once they are: the page hears why, and of which monitor; nothing reaches the bus.
TEST_F(EnumeratingMonitorPageTest, ACodeTheMonitorTurnsOutNotToListIsRefusedWithThatReason)
{
    EXPECT_EQ(external(L"setData", {L"ddc.vcp135", L"50"}), L"true"); // VCP 87, sharpness
    waitForTheEnumerations();
    const std::vector<std::wstring> refused = updatesWith(LR"("name":"ddc.write_refused")");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused.front(), LR"({"name":"ddc.write_refused","vcp":135,"value":50,"disp":3,"monitor":"VG1655",)"
                               LR"("reason":"This monitor does not offer VCP 87."})");
    EXPECT_TRUE(writesTo("slow", 0x87).empty());
    // Now that its capabilities are known, the same write is refused at once.
    EXPECT_EQ(external(L"setData", {L"ddc.vcp135", L"50"}), L"false");
}

// A "ddc" view model whose value check the monitor's enumeration ends right after, as it may
// between the page's check and its write: the write reaches the plug-in once the monitor is decided.
class DecidedAfterTheCheck : public VMK::DDC_VM_Tavo {
public:
    DecidedAfterTheCheck(VMK::IBasicPresenter* presenter, std::function<void()> decide)
        : DDC_VM_Tavo(presenter), decide_(std::move(decide))
    {
    }
    bool checkedBeforeKnown = false; // the check could only look at the value's form

protected:
    VMK::ValueCheck checkValue(int display, int code, const std::wstring& text, bool gammaServed) override
    {
        const VMK::ValueCheck check = DDC_VM_Tavo::checkValue(display, code, text, gammaServed);
        checkedBeforeKnown = check.notKnownYet;
        decide_();
        return check;
    }

private:
    std::function<void()> decide_;
};

// The page's updates, which come from the DDC thread too.
class LockedPresenter : public test::FakePresenter {
public:
    void update(const std::wstring& json) override
    {
        std::lock_guard lock(mutex_);
        FakePresenter::update(json);
    }
    std::vector<std::wstring> updatesSoFar()
    {
        std::lock_guard lock(mutex_);
        return updates;
    }

private:
    std::mutex mutex_;
};

// A write the monitor turns out not to take, from the page while its capabilities were not known.
struct LateRefusal {
    const char* what;
    bool decidedAfterTheCheck; // else the write is kept until the monitor is decided
    int code;
    int value;
    const wchar_t* reason;
};

void PrintTo(const LateRefusal& refusal, std::ostream* out)
{
    *out << refusal.what << (refusal.decidedAfterTheCheck ? ", decided after the check" : ", kept");
}

class LateRefusalPageTest : public EnumeratingMonitorPageTest, public testing::WithParamInterface<LateRefusal> {};

// Refused once the monitor is decided, with the reason, whether the write waited for that or the
// monitor was decided after the page's check and before its write: nothing reaches the bus, and
// a control the monitor has goes back to what it holds.
TEST_P(LateRefusalPageTest, AWriteTheMonitorTurnsOutNotToTakeIsRefusedWithItsReason)
{
    const LateRefusal& c = GetParam();
    const std::wstring member = L"vcp" + std::to_wstring(c.code);
    const std::wstring value = std::to_wstring(c.value);
    std::vector<std::wstring> shown;
    if (c.decidedAfterTheCheck) {
        LockedPresenter presenter;
        DecidedAfterTheCheck viewModel(&presenter, [&] { waitForTheEnumerations(); });
        viewModel.init(&product(), nullptr);
        EXPECT_FALSE(viewModel.setData(member, value));
        EXPECT_TRUE(viewModel.checkedBeforeKnown);
        waitForTheEnumerations();
        shown = presenter.updatesSoFar();
    } else {
        EXPECT_EQ(external(L"setData", {L"ddc." + member, value}), L"true");
        waitForTheEnumerations();
        shown = updatesWith(L"");
    }
    const auto refused = std::find_if(shown.begin(), shown.end(), [](const std::wstring& update) {
        return update.find(LR"("name":"ddc.write_refused")") != std::wstring::npos;
    });
    ASSERT_NE(refused, shown.end());
    EXPECT_EQ(*refused, LR"({"name":"ddc.write_refused","vcp":)" + std::to_wstring(c.code) + LR"(,"value":)" + value +
                            LR"(,"disp":3,"monitor":"VG1655","reason":")" + c.reason + LR"("})");
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::wstring& update) { return update.find(L"refused") != std::wstring::npos; }),
              1);
    Sleep(3000);
    waitForTheEnumerations();
    EXPECT_TRUE(writesTo("slow", c.code).empty());
    if (c.code == 0x10) {
        EXPECT_EQ(monitorHolds("slow", 0x10), 40);
        EXPECT_NE(external(L"getData", {L"ddc.vcp16"}).find(LR"("value":40,"min":0,"max":100)"), std::wstring::npos)
            << external(L"getData", {L"ddc.vcp16"});
    }
}

constexpr const wchar_t* kAboveMaximum = L"150 is outside the range 0 to 100.";
INSTANTIATE_TEST_SUITE_P(Writes, LateRefusalPageTest,
                         testing::Values(LateRefusal{"brightness above its maximum", false, 0x10, 150, kAboveMaximum},
                                         LateRefusal{"brightness above its maximum", true, 0x10, 150, kAboveMaximum},
                                         LateRefusal{"sharpness, not offered", true, 0x87, 50,
                                                     L"This monitor does not offer VCP 87."}));

class TwoEnumeratingMonitorsPageTest : public EnumeratingMonitorPageTest {
protected:
    TwoEnumeratingMonitorsPageTest() : EnumeratingMonitorPageTest(true) {}
};

// With two slow monitors each one's writes wait for its own enumeration, through the display
// index members as well as the current display's.
TEST_F(TwoEnumeratingMonitorsPageTest, EachSlowMonitorGetsTheBrightnessWrittenWhileItWasRead)
{
    ASSERT_TRUE(enumerating(kNec));
    EXPECT_EQ(external(L"getData", {L"ddc.vcp.2.16"}), LR"({"name":"ddc.vcp16","disp":2,"supported":0,"reading":1})");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp.2.16", L"35"}), L"true");
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"55"}), L"true");
    waitForTheEnumerations();
    ASSERT_TRUE(test::waitUntil([&] { return monitorHolds("null-end", 0x10) == 35 && monitorHolds("slow", 0x10) == 55; }))
        << monitorHolds("null-end", 0x10) << " " << monitorHolds("slow", 0x10);
    EXPECT_EQ(writesTo("null-end", 0x10), std::vector<int>{35});
    EXPECT_EQ(writesTo("slow", 0x10), std::vector<int>{55});
    EXPECT_TRUE(updatesWith(L"refused").empty()) << updatesWith(L"refused").front();
}

// The ViewSonic at 300 ms a reply: the display SDK still brings its capabilities and takes its
// writes, but no path reads its values in time.
class SilentViewSonicPageTest : public EnumeratingMonitorPageTest {
protected:
    SilentViewSonicPageTest() : EnumeratingMonitorPageTest(false, 300) {}
    // The brightness the plug-in holds for the ViewSonic: value and maximum.
    std::pair<int, int> knownBrightness()
    {
        int type = 0, maximum = 0, current = 0;
        EXPECT_TRUE(dynamic_cast<VMK::IDdcSupport*>(plugin_)->knownVcp(kViewSonic, 0x10, type, maximum, current));
        return {current, maximum};
    }
};

// What the page wrote while the monitor was read, and again after, is what it shows, on the
// range of a control the monitor never told: 0 to 100.
TEST_F(SilentViewSonicPageTest, ItsBrightnessShowsTheValuesSentOnARangeOfZeroToAHundred)
{
    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"45"}), L"true");
    waitForTheEnumerations();
    std::wstring model;
    plugin_->getCapabilityModel(kViewSonic, model);
    ASSERT_EQ(model, L"W2413");
    ASSERT_TRUE(test::waitUntil([&] { return monitorHolds("slow", 0x10) == 45; }));
    EXPECT_EQ(external(L"getData", {L"ddc.vcp16"}),
              LR"({"name":"ddc.vcp16","disp":0,"supported":1,"value":45,"min":0,"max":100})");
    EXPECT_EQ(knownBrightness(), std::make_pair(45, 100));

    EXPECT_EQ(external(L"setData", {L"ddc.vcp16", L"50"}), L"true");
    ASSERT_TRUE(test::waitUntil([&] { return monitorHolds("slow", 0x10) == 50; }));
    // Past the read-back after the write, which the monitor does not answer either.
    Sleep(3000);
    waitForTheEnumerations();
    EXPECT_EQ(external(L"getData", {L"ddc.vcp16"}),
              LR"({"name":"ddc.vcp16","disp":0,"supported":1,"value":50,"min":0,"max":100})");
    EXPECT_EQ(knownBrightness(), std::make_pair(50, 100));
    const std::vector<std::wstring> shown = updatesWith(LR"("name":"ddc.vcp16")");
    ASSERT_FALSE(shown.empty());
    EXPECT_NE(shown.back().find(LR"("value":50,)"), std::wstring::npos) << shown.back();
    EXPECT_NE(shown.back().find(LR"("max":100)"), std::wstring::npos) << shown.back();
    EXPECT_EQ(writesTo("slow", 0x10), (std::vector<int>{45, 50}));
}

} // namespace
