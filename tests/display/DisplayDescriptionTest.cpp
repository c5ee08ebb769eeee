// The <displays> section of a machine description, and the default machine.
#include "LabMachine.h"

#include <sim/Edid.h>
#include <sim/adl/AdlLibrary.h>
#include <sim/intelcontrol/ControlLibrary.h>
#include <sim/nvapi/NvApiLibrary.h>

#include <stdexcept>

namespace {

// Wraps a bare <displays> section in a minimal machine description.
std::string machineWith(const std::string& displays)
{
    return "<machine name=\"described\"><displays>" + displays + "</displays></machine>";
}

TEST(DisplayDescriptionTest, MalformedSectionsAreRefusedWithTheirReason)
{
    const std::string dell = test::edidHex("021_Dell_DEL40EE");
    struct Case {
        const char* what;
        std::string section;
        const char* reason;
    };
    // Each case pairs a broken section with a substring the error message must contain. The EDID
    // cases take parts of a stored EDID's hex text: 200 hex characters are 100 bytes, short of a
    // full block.
    const Case cases[] = {
        {"an EDID cut short", "<adapter><monitor id=\"m\"><edid>" + dell.substr(0, 200) + "</edid></monitor></adapter>",
         "not one to four blocks"},
        {"an EDID that is no EDID", "<adapter><monitor id=\"m\"><edid>" + std::string(256, '1') + "</edid></monitor></adapter>",
         "EDID header"},
        {"a mode without a rate", "<adapter><monitor id=\"m\"><modes>1920x1080</modes></monitor></adapter>", "refresh"},
        {"two monitors with one id", "<adapter><monitor id=\"m\"/><monitor id=\"m\"/></adapter>", "two monitors"},
        {"a current mode the monitor lacks",
         "<adapter><monitor id=\"m\" mode=\"800x600@60\"><modes>1920x1080@60</modes></monitor></adapter>",
         "cannot be shown"},
        {"a clone of nobody", "<adapter><monitor id=\"m\" clone-of=\"x\"/></adapter>", "clones"},
        {"an unknown output", "<adapter><monitor id=\"m\" output=\"scart\"/></adapter>", "unknown output"},
        {"a vendor id wider than 16 bits", "<adapter vendor-id=\"10de5\"/>", "vendor-id=\"10de5\" is not hexadecimal"},
        {"a negative device id", "<adapter device-id=\"-1\"/>", "device-id=\"-1\" is not hexadecimal"},
        {"sources written as a word", "<adapter sources=\"four\"/>", "sources=\"four\" is not a number from 1 to 16"},
        {"no sources", "<adapter sources=\"0\"/>", "sources=\"0\" is not a number"},
        {"an orientation that is no number", "<adapter><monitor id=\"m\" orientation=\"ninety\"/></adapter>",
         "orientation=\"ninety\""},
        {"a position with trailing text", "<adapter><monitor id=\"m\" x=\"12px\"/></adapter>", "x=\"12px\""},
        {"a position off the desktop", "<adapter><monitor id=\"m\" y=\"-40000\"/></adapter>", "y=\"-40000\""},
        {"a negative target id", "<adapter><monitor id=\"m\" target=\"-1\"/></adapter>", "target=\"-1\""},
        {"a mode of negative width", "<adapter><monitor id=\"m\"><modes>-1024x768@60</modes></monitor></adapter>",
         "WIDTHxHEIGHT"},
        {"a mode wider than any desktop", "<adapter><monitor id=\"m\"><modes>99999x768@60</modes></monitor></adapter>",
         "WIDTHxHEIGHT"},
        {"a negative refresh rate", "<adapter><monitor id=\"m\"><modes>1024x768@-60</modes></monitor></adapter>",
         "bad refresh rate"},
        {"EDID hex with a stray letter", "<adapter><monitor id=\"m\"><edid>" + dell.substr(0, 10) + "zz" +
         dell.substr(12) + "</edid></monitor></adapter>", "unexpected character 'z'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ScopedMachine is built outside the try. The test expects the text to be accepted there
        // and the error to come from the first request for the Displays component.
        test::ScopedMachine scoped(1.0, machineWith(c.section));
        try {
            scoped.machine().component<sim::Displays>();
            // Reached only when the section was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            // The reason is matched as a substring, so the message may add context around it.
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

TEST(DisplayDescriptionTest, AMonitorWithoutModesOffersItsPreferredTiming)
{
    // This monitor has an EDID but no <modes>.
    test::ScopedMachine scoped(1.0, machineWith("<adapter><monitor id=\"m\"><edid>" + test::edidHex("055_AOC_AOC2270") +
                                                "</edid></monitor></adapter>"));
    const sim::DisplayState state = scoped.machine().component<sim::Displays>().state();
    ASSERT_EQ(state.monitors.size(), 1u);
    // With no mode list, the EDID's preferred timing becomes the first mode and the source's
    // current mode. The model name is also taken from that EDID.
    EXPECT_EQ(state.monitors[0].modes.front(), (sim::DisplayMode{1920, 1080, 60, 32}));
    EXPECT_EQ(state.sources[0].current.mode, (sim::DisplayMode{1920, 1080, 60, 32}));
    EXPECT_EQ(state.monitors[0].registry.model, L"AOC2270");
}

TEST(DisplayDescriptionTest, DefaultMachineHasTwoRealMonitors)
{
    // The default-constructed ScopedMachine uses the default machine description.
    test::ScopedMachine scoped;
    const sim::DisplayState state = scoped.machine().component<sim::Displays>().state();
    ASSERT_EQ(state.monitors.size(), 2u);
    EXPECT_EQ(sim::edid::productName(state.monitors[0].edid), L"DELL S2817Q");
    EXPECT_EQ(sim::edid::productName(state.monitors[1].edid), L"2270W");
    EXPECT_EQ(state.layout().size(), 2u);
    // Besides the two connected monitors, the default machine keeps two stale monitor instances.
    EXPECT_EQ(state.staleInstances.size(), 2u);
}

TEST(DisplayDescriptionTest, RegistryInstancesOfConnectedAndStaleMonitors)
{
    test::ScopedMachine scoped(1.0, test::labMachineDescription());
    sim::Displays& displays = scoped.machine().component<sim::Displays>();
    // Lists the registry instances in order, each model suffixed with "+edid" when that instance
    // holds an EDID.
    auto models = [&] {
        std::vector<std::wstring> names;
        for (const sim::MonitorInstance& instance : displays.registryInstances())
            names.push_back(instance.model + (instance.edid ? L"+edid" : L""));
        return names;
    };
    EXPECT_EQ(models(), (std::vector<std::wstring>{L"BOE07E7+edid", L"BNQ7F05+edid", L"DEL40EE+edid", L"AOC2270+edid",
                                                    L"HWP2683+edid", L"Default_Monitor"}));
    // A monitor plugged in for the first time gets its instance, here without an EDID value.
    displays.plug(L"spare");
    // Only index 4 is checked after plugging: it now holds an HWP2683 instance with no EDID value.
    EXPECT_EQ(models().at(4), L"HWP2683");
}

} // namespace

namespace {

// The vendor libraries' sections name the entry points they omit or fail; a name the library
// does not have is refused with the section and the name, not ignored.
TEST(DisplayDescriptionTest, VendorSectionsRefuseEntryPointsTheLibraryLacks)
{
    struct Case {
        const char* section;
        const char* reason;
    };
    const Case cases[] = {
        {"<adl omit=\"ADL_Main_Control_Create ADL_Nothing\"/>", "<adl> omit: unknown entry point \"ADL_Nothing\""},
        {"<adl><fail function=\"ADL_Nothing\"/></adl>", "<adl> fail: unknown function \"ADL_Nothing\""},
        {"<nvapi omit=\"NvAPI_Nothing\"/>", "<nvapi> omit: unknown entry point \"NvAPI_Nothing\""},
        {"<nvapi><fail function=\"nvapi_QueryInterface\"/></nvapi>",
         "<nvapi> fail: unknown function \"nvapi_QueryInterface\""},
        {"<intel-control omit=\"ctlNothing\"/>", "<intel-control> omit: unknown entry point \"ctlNothing\""},
        {"<intel-control><fail function=\"ctlNothing\"/></intel-control>",
         "<intel-control> fail: unknown function \"ctlNothing\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        // The vendor section sits directly under <machine>, with no <displays>.
        test::ScopedMachine scoped(1.0, std::string("<machine name=\"described\">") + c.section + "</machine>");
        try {
            // All three libraries are requested in turn, so whichever one owns the section has the
            // chance to throw.
            scoped.machine().component<sim::AdlLibrary>();
            scoped.machine().component<sim::NvApiLibrary>();
            scoped.machine().component<sim::ControlLibrary>();
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
        }
    }
}

} // namespace
