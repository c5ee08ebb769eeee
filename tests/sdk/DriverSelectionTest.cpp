// Which driver the display system takes for each adapter, with scripted drivers under the
// factory's names; and the generic driver on the default machine, whose displays reach their
// monitors through the monitor-configuration API.
#include "SdkFakes.h"
#include "support/MachineTest.h"

#include <Caching.h>
#include <DriverFactory.h>
#include <VMKDisplaySystem.h>

#include <sim/Displays.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Trace = std::vector<std::string>;

// A driver that loads or not, and that finds one display at each load or nothing, writing
// its loads and unloads into the trace.
class ScriptedDriver : public test::FakeDriver {
public:
    // Records every load and unload in the shared trace, so a case can check which factory names
    // were tried, in order.
    ScriptedDriver(std::string name, int type, bool loads, bool finds, Trace& trace)
        : FakeDriver(type), name_(std::move(name)), loads_(loads), finds_(finds), trace_(trace)
    {
    }
    bool LoadLib() override
    {
        trace_.push_back(name_);
        // Each load that loads and finds adds a display at port (1, n) with n counting up, so a
        // reload never reuses a key.
        if (loads_ && finds_)
            AddDisplay(MakeDisplayPort(1, ++found_), test::fakeDisplay(GetDriverType()));
        return loads_;
    }
    // Unloads are recorded with a leading "-" and always succeed.
    bool UnloadLib() override
    {
        trace_.push_back("-" + name_);
        return true;
    }

private:
    std::string name_;
    bool loads_;
    bool finds_;
    Trace& trace_;
    // Counts the displays added so far; it gives the next display's port number.
    std::uint32_t found_ = 0;
};

struct Script {
    bool loads;
    bool finds;
};

// A machine whose adapters have these descriptions, one monitor each.
std::string machineOf(const std::vector<std::string>& adapters)
{
    // One adapter element per description, each with one source and one monitor in a single mode.
    // The adapter's name is what the selection splits into vendor words.
    std::string xml = R"(<machine name="adapters"><displays>)";
    for (const std::string& name : adapters)
        xml += "<adapter name=\"" + name + "\" sources=\"1\"><monitor><modes>1024x768@60</modes></monitor></adapter>";
    return xml + "</displays></machine>";
}

// Picks the enumeration entry point: plain, extended with the older Intel interface (second
// argument 1), or primary displays only.
enum class Variant { Displays, ExtendedOlderIntel, Primary };

struct Case {
    const char* what;
    std::vector<std::string> adapters;
    Variant variant;
    int ddcMode;
    std::map<std::string, Script> scripts; // every other name neither loads nor finds
    // The expected trace, one entry per load and "-name" per unload, and the driver names
    // registered at the end.
    Trace tried;
    std::vector<std::string> names;
};

struct Outcome {
    Trace tried;
    std::vector<std::string> names;
    bool result;
};

// Builds a fresh machine and a fresh factory setup for each case, so traces and names never carry
// over.
Outcome select(const Case& c)
{
    test::ScopedMachine machine(1.0, machineOf(c.adapters));
    Trace trace;
    std::vector<std::unique_ptr<ScriptedDriver>> drivers;
    for (const char* base : {"intel", "intelControl", "nvidia", "amd", "gpudriver"}) {
        for (const char* suffix : {"", "_noddcci", "_ddcci"}) {
            const std::string name = std::string(base) + suffix;
            const auto script = c.scripts.find(name);
            // Names the case does not script get a driver that neither loads nor finds.
            const Script s = script == c.scripts.end() ? Script{false, false} : script->second;
            // Every scripted driver is created with the kDriverAmd type, whatever its name. The
            // factory name alone decides when it is tried.
            drivers.push_back(std::make_unique<ScriptedDriver>(name, kDriverAmd, s.loads, s.finds, trace));
            // Makes the factory hand out this scripted driver for the name. It must happen before
            // Initialize, which builds the system's drivers.
            DriverFactory::SetDriverFor(name, drivers.back().get());
        }
    }
    auto* system = new CVMKDisplaySystem;
    g_displaySystem = system;
    system->Initialize("SDK");
    Outcome outcome;
    switch (c.variant) {
    case Variant::Displays: outcome.result = system->EnumerateDisplays(c.ddcMode); break;
    case Variant::ExtendedOlderIntel: outcome.result = system->EnumerateDisplaysEx(c.ddcMode, 1); break;
    case Variant::Primary: outcome.result = system->EnumeratePrimaryDisplays(c.ddcMode); break;
    }
    outcome.tried = trace;
    system->GetDriverNames(outcome.names);
    // The system is released and the factory cleared while the drivers vector still owns every
    // driver. The drivers are destroyed only when select returns.
    system->Release();
    DriverFactory::ClearDriversSet();
    return outcome;
}

// The order tried once an adapter's vendor words have brought no displays.
const Trace kFallbacks = {"amd", "nvidia", "intel", "intelControl", "gpudriver"};

// Concatenates traces so a case can write its vendor-specific part followed by kFallbacks.
Trace operator+(Trace a, const Trace& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(DriverSelectionTest, EachAdapterGetsTheDriversOfItsVendorWordsThenTheFallbacks)
{
    // Worked example, first case: nvidia loads but finds nothing, so it is tried for "NVIDIA" and
    // again for "GeForce". There is no unload between, and then the fallbacks follow. In the AMD
    // case, amd and intel each load, fail and unload once for "AMD" and once for "Radeon".
    const Case cases[] = {
        {"a driver that finds nothing is tried again for the adapter's next word",
         {"NVIDIA GeForce RTX 3060"}, Variant::Displays, 0, {{"nvidia", {true, false}}},
         Trace{"nvidia", "nvidia"} + kFallbacks, {}},
        {"mode 2 adds its suffix and a driver that finds displays ends the adapter's walk",
         {"NVIDIA GeForce RTX 3060"}, Variant::Displays, 2, {{"nvidia_ddcci", {true, true}}},
         {"nvidia_ddcci"}, {"nvidia_ddcci"}},
        {"mode 2 does not retry a failed intelControl_ddcci as intel",
         {"Intel(R) UHD Graphics 620"}, Variant::Displays, 2, {{"intel_ddcci", {true, true}}},
         {"intelControl_ddcci", "amd_ddcci", "nvidia_ddcci", "intel_ddcci", "intelControl_ddcci"}, {"intel_ddcci"}},
        {"mode 0 unloads a failed intelControl and retries it once as intel",
         {"Intel(R) UHD Graphics 620"}, Variant::Displays, 0, {{"intel", {true, true}}},
         {"intelControl", "-intelControl", "intel"}, {"intel"}},
        {"a failed AMD driver is retried as intel for each of the adapter's words",
         {"AMD Radeon RX 6600"}, Variant::Displays, 0, {},
         Trace{"amd", "-amd", "intel", "-intel", "amd", "-amd", "intel", "-intel"} + kFallbacks, {}},
        {"the second adapter of a vendor skips the name already taken",
         {"NVIDIA GeForce RTX 3060", "NVIDIA GeForce RTX 3070"}, Variant::Displays, 0, {{"nvidia", {true, true}}},
         {"nvidia"}, {"nvidia"}},
        {"a driver that finds nothing for a later adapter is no success because an earlier one found displays",
         {"NVIDIA GeForce RTX 3060", "AMD Radeon RX 6600"}, Variant::Displays, 0,
         {{"nvidia", {true, true}}, {"amd", {true, false}}}, {"nvidia", "amd", "amd"}, {"nvidia"}},
        {"vendor words are whole words: no \"ati\" in \"Corporation\"",
         {"Matrox Presentation Corporation"}, Variant::Displays, 0, {}, kFallbacks, {}},
        {"the extended variant with the older Intel interface retries a failed intel once as intelControl",
         {"Intel(R) UHD Graphics 620"}, Variant::ExtendedOlderIntel, 0, {{"intelControl", {true, true}}},
         {"intel", "-intel", "intelControl"}, {"intelControl"}},
        {"the extended variant retries no failed AMD driver",
         {"AMD Radeon RX 6600"}, Variant::ExtendedOlderIntel, 0, {}, Trace{"amd", "amd"} + kFallbacks, {}},
        {"the primary variant tries the vendor's words and three fallbacks, never the generic driver",
         {"NVIDIA GeForce RTX 3060"}, Variant::Primary, 0, {{"gpudriver", {true, true}}},
         {"nvidia", "nvidia", "amd", "nvidia", "intel"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = select(c);
        EXPECT_EQ(outcome.tried, c.tried);
        EXPECT_EQ(outcome.names, c.names);
        // The enumeration succeeds exactly when some driver name was registered.
        EXPECT_EQ(outcome.result, !c.names.empty());
    }
}

// The default machine has no vendor library: the generic driver serves both monitors.
class GenericDriverTest : public test::MachineTest {
protected:
    GenericDriverTest() : MachineTest(kFast)
    {
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
        system_->Initialize("SDK");
    }
    ~GenericDriverTest() override { system_->Release(); }

    // Looks a display up by port in the generic family.
    VMKSDK::IDisplay* display(std::uint32_t port) { return system_->FindDisplay(port, kDriverGeneric); }
    // The simulated Dell's own responder, to check what reached the monitor.
    sim::DdcCiResponder& dell() { return *machine().component<sim::DdcCiMonitors>().responder("dell-s2817q"); }

    CVMKDisplaySystem* system_ = nullptr;
};

TEST_F(GenericDriverTest, EachActiveMonitorIsADisplayWithItsOwnRecord)
{
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    std::vector<std::string> names;
    system_->GetDriverNames(names);
    EXPECT_EQ(names, std::vector<std::string>{"gpudriver"});
    int count = 0;
    system_->GetDisplayCount(count);
    EXPECT_EQ(count, 2);
    // Enumeration leaves the cursor at the end position, so a client starts with GetFirstDisplay.
    EXPECT_EQ(system_->GetCurrentDisplay(), nullptr);

    // The AOC's source is the second display device: adapter number 2.
    struct Expected {
        std::uint32_t port;
        const char* source;
        const char* pnp;
        const char* serial;
        int index;
        int ddcUsable;
    };
    // The AOC expects null for PnP id and serial, so those checks are skipped. Its record says
    // ddcUsable 0.
    const Expected expected[] = {{0x10001, "\\\\.\\DISPLAY1", "DEL40EE", "J42MC774133I", 0, 1},
                                 {0x10002, "\\\\.\\DISPLAY2", nullptr, nullptr, 1, 0}};
    const sim::DisplayState state = machine().component<sim::Displays>().state();
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.port);
        VMKSDK::IDisplay* shown = display(e.port);
        ASSERT_NE(shown, nullptr);
        // 16 is the generic family, the same 0x10 that appears in the display key.
        EXPECT_EQ(shown->GetDriverType(), 16);
        EXPECT_EQ(shown->GetHandle(), 1u);
        char text[100] = {};
        ASSERT_TRUE(shown->GetDeviceName(text, sizeof text));
        EXPECT_STREQ(text, e.source);
        EXPECT_EQ(shown->GetDisplayIndex(), e.index);
        // The record a display uses is the one at its display index, and it holds the display's
        // port.
        EXPECT_EQ(g_pCaching->Section()->records[e.index].ddcUsable, e.ddcUsable);
        EXPECT_EQ(g_pCaching->Section()->records[e.index].displayPort, static_cast<int>(e.port));
        if (e.pnp) {
            ASSERT_TRUE(shown->GetPnPId(text));
            EXPECT_STREQ(text, e.pnp);
            ASSERT_TRUE(shown->GetMonitorName(text));
            EXPECT_STREQ(text, e.serial);
        }
        // The caller's size holds: 128 bytes asked, 128 given, the guard after them untouched.
        unsigned char edid[129] = {};
        edid[128] = 0xA5;
        int size = 128;
        ASSERT_TRUE(shown->GetEdid(edid, &size));
        EXPECT_EQ(size, 128);
        EXPECT_EQ(edid[128], 0xA5);
        // The EDID is compared byte for byte with the one the simulated machine gives that
        // monitor.
        const auto& sent = state.monitors[static_cast<size_t>(e.index)].edid;
        EXPECT_EQ(std::memcmp(edid, sent.data(), 128), 0);
    }
}

TEST_F(GenericDriverTest, VcpValuesAndCapabilitiesReachTheMonitorThroughTheMonitorConfigurationApi)
{
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    VMKSDK::IDisplay* shown = display(0x10001);
    ASSERT_NE(shown, nullptr);
    int type = -1, maximum = 0, current = 0;
    ASSERT_TRUE(shown->GetVCP(0x10, &type, &maximum, &current));
    EXPECT_EQ(maximum, 100);
    EXPECT_EQ(current, 75);

    unsigned char message[16] = {};
    int length = 0;
    ASSERT_TRUE(shown->SetVCP(0x10, 40, message, &length));
    // Reads the Dell's own state, so the value is shown to have reached the monitor.
    EXPECT_EQ(dell().feature(0x10)->current, 40);

    char caps[1100] = {};
    int size = sizeof caps;
    ASSERT_TRUE(shown->GetCapString(caps, &size));
    EXPECT_NE(std::string(caps).find("model(P2414H)"), std::string::npos);
    // Parsing the capabilities stores the model in the display's record, here record 0.
    ASSERT_TRUE(shown->ParseCapString());
    EXPECT_STREQ(g_pCaching->Section()->records[0].capsModel, "P2414H");

    // The AOC has no DDC/CI: nothing answers.
    EXPECT_FALSE(display(0x10002)->GetVCP(0x10, &type, &maximum, &current));
}

TEST_F(GenericDriverTest, EachMonitorIsProbedForDdcCiOncePerEnumeration)
{
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    sim::I2cBus& dellBus = machine().component<sim::DdcCiMonitors>().bus("dell-s2817q");
    sim::I2cBus& aocBus = machine().component<sim::DdcCiMonitors>().bus("aoc-2270w");
    // Clearing the logs after enumeration means any later transaction would come from DetectDDC
    // itself.
    dellBus.clearLog();
    aocBus.clearLog();
    // The enumeration probed both; asking again keeps each answer without a transaction.
    for (int ask = 0; ask < 3; ++ask) {
        EXPECT_NE(display(0x10001)->DetectDDC(), 0);
        EXPECT_EQ(display(0x10002)->DetectDDC(), 0);
    }
    EXPECT_TRUE(dellBus.log().empty());
    EXPECT_TRUE(aocBus.log().empty());
}

// A client that addresses only some monitors leaves the question of DDC/CI to each display's
// first request: the enumeration asks no monitor, and the display addressed asks its own monitor
// once, before its first request, so that its record is right from then on.
TEST_F(GenericDriverTest, DetectedOnFirstRequestOnlyTheMonitorAddressedIsAskedForItsVersion)
{
    sim::I2cBus& dellBus = machine().component<sim::DdcCiMonitors>().bus("dell-s2817q");
    sim::I2cBus& aocBus = machine().component<sim::DdcCiMonitors>().bus("aoc-2270w");
    // Counts write requests whose opcode byte is 0x01 (Get VCP) and whose code is 0xDF. Those are
    // the version questions.
    const auto versionRequests = [](sim::I2cBus& bus) {
        const std::vector<sim::I2cTransaction> log = bus.log();
        return std::count_if(log.begin(), log.end(), [](const sim::I2cTransaction& t) {
            return t.direction == sim::I2cTransaction::Direction::Write && t.bytes.size() >= 4 && t.bytes[2] == 0x01 &&
                   t.bytes[3] == 0xDF;
        });
    };
    // Must be set before enumeration for the probe to be left to each display's first request.
    system_->DetectDdcOnFirstRequest(true);
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    EXPECT_TRUE(dellBus.log().empty());
    EXPECT_TRUE(aocBus.log().empty());

    int type = -1, maximum = 0, current = 0;
    for (int ask = 0; ask < 2; ++ask) {
        ASSERT_TRUE(display(0x10001)->GetVCP(0x10, &type, &maximum, &current));
        EXPECT_EQ(current, 75);
    }
    // Two GetVCP calls, but one version request: the answer is asked once and then kept.
    EXPECT_EQ(versionRequests(dellBus), 1);
    EXPECT_EQ(g_pCaching->Section()->records[0].ddcUsable, 1);
    EXPECT_TRUE(aocBus.log().empty());
}

TEST_F(GenericDriverTest, ARepeatedEnumerationKeepsOneCardPerAdapter)
{
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    CDriver* generic = system_->CreateDriver("gpudriver");
    sCardInfo first{};
    generic->GetCardInfo(0, &first);
    ASSERT_TRUE(system_->EnumerateDisplays(0));
    sCardInfo again{};
    // After the second enumeration, card index 1 is still valid and the count is still 4. Asking
    // past cardCount + 1 fails.
    EXPECT_TRUE(generic->GetCardInfo(1, &again));
    EXPECT_EQ(again.cardCount, first.cardCount);
    EXPECT_EQ(first.cardCount, 4); // the adapter's four display sources
    EXPECT_EQ(again.PciID, first.PciID);
    EXPECT_FALSE(generic->GetCardInfo(first.cardCount + 1, &again));
}

} // namespace
