// monovue-probe --ddc and --sdk, run as a user runs it. On the default machine the DELL answers
// DDC/CI with its capabilities' model and the values the brand's plug-in read; the AOC does not,
// which switches the plug-in to the display SDK's back end. On a desk of one brand monitor the
// plug-in stays on the Windows path and shows the brand's codes and MOBA support.
#include "ProbeRun.h"

#include "support/BrandDesk.h"
#include "support/TestEdids.h"

#include <sim/Machine.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The description with its real-time clock made stepped, so that reading the capabilities takes
// little time, and a loaded host cannot make the probe's wait for them run out: machine time
// moves on only while every thread waits.
std::string withClock(std::string description, const std::string& clock)
{
    const std::string normal = "<clock speed=\"1\"";
    const size_t at = description.find(normal);
    if (at != std::string::npos)
        description.replace(at, normal.size(), clock);
    return description;
}

const char kSteppedClock[] = "<clock stepped=\"true\" speed=\"1\"";

std::string steppedDefaultMachine()
{
    return withClock(sim::defaultMachineDescription(), kSteppedClock);
}

// One brand monitor (TAVO QDV1234) with the display-mode key unlocked, MOBA (20) among its
// display modes, orientation answered as 2 and the brand's VCP 0xFC.
std::string brandDesk()
{
    std::vector<unsigned char> edid = test::edidBytes("021_Dell_DEL40EE");
    test::relabelEdid(edid, "QDV", 0x1234);
    return R"(<machine name="probe-brand-desk"><clock stepped="true" speed="1"/><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="1">
    <monitor id="brand" output="displayport">
      <edid>)" + test::edidHexOf(edid) + R"(</edid>
      <ddcci vcp-version="2.1">
        <capabilities>(prot(monitor)model(Q27B)vcp(10 AA C6 DC(14 20) DF FC)mccs_ver(2.1))</capabilities>
        <vcp code="10" max="100" current="75"/>
        <vcp code="AA" kind="non-continuous" max="0xFF" current="2"/>
        <vcp code="C6" max="0xFF" current="0x83"/>
        <vcp code="DC" kind="non-continuous" max="0xFF" current="0x14" values="14 20"/>
        <vcp code="FC" max="0xFF" current="1"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

// The JSON lines of a run, without the plain progress lines the SDK writes.
std::vector<std::string> jsonLines(const std::vector<std::string>& lines)
{
    std::vector<std::string> json;
    for (const std::string& line : lines)
        if (line.rfind("{", 0) == 0)
            json.push_back(line);
    return json;
}

std::vector<std::string> runProbe(const std::string& arguments, int& exitCode,
                                  const std::string& description = steppedDefaultMachine())
{
    return test::runProbe(description, arguments, exitCode);
}

TEST(DdcProbeTest, PrintsEachActiveDisplayAsTheBrandPluginFoundIt)
{
    int exitCode = -1;
    const std::vector<std::string> lines = jsonLines(runProbe("--ddc", exitCode));
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 2u);
    // The DELL answers VCP 0xAA with 1, which the brand reports as 0xF1; its application key
    // (0x45CC) does not unlock the display mode, which is therefore not read. The AOC without
    // DDC/CI moved neither to the display SDK's back end.
    EXPECT_EQ(lines[0], "{\"id\":65537,\"name\":\"DELL S2817Q\",\"ddcci\":true,\"api\":\"Vista API\",\"native\":false,"
                        "\"model\":\"P2414H\",\"moba\":false,\"vcp\":{"
                        "\"10\":{\"type\":0,\"maximum\":100,\"current\":75},"
                        "\"12\":{\"type\":0,\"maximum\":100,\"current\":75},"
                        "\"60\":{\"type\":0,\"maximum\":15,\"current\":15},"
                        "\"AA\":{\"type\":0,\"maximum\":4,\"current\":241},"
                        "\"C6\":{\"type\":0,\"maximum\":65535,\"current\":17868}}}\n");
    EXPECT_EQ(lines[1], "{\"id\":65538,\"name\":\"2270W\",\"ddcci\":false,\"api\":\"Vista API\",\"native\":false,"
                        "\"model\":null,\"moba\":false,\"vcp\":{}}\n");
}

TEST(DdcProbeTest, ABrandMonitorShowsItsCodesAndMobaOnEitherBackEnd)
{
    int windowsExit = -1, sdkExit = -1;
    const std::vector<std::string> windows = jsonLines(runProbe("--ddc", windowsExit, brandDesk()));
    const std::vector<std::string> sdk = jsonLines(runProbe("--ddc --sdk-backend", sdkExit, brandDesk()));
    EXPECT_EQ(windowsExit, 0);
    EXPECT_EQ(sdkExit, 0);
    ASSERT_EQ(windows.size(), 1u);
    ASSERT_EQ(sdk.size(), 1u);
    // The key 0x83 unlocks the display mode (0x14); the monitor's orientation 2 is the brand's 0xF3.
    const std::string values = "\"moba\":true,\"vcp\":{"
                               "\"10\":{\"type\":0,\"maximum\":100,\"current\":75},"
                               "\"AA\":{\"type\":0,\"maximum\":255,\"current\":243},"
                               "\"C6\":{\"type\":0,\"maximum\":255,\"current\":131},"
                               "\"DC\":{\"type\":0,\"maximum\":255,\"current\":20},"
                               "\"FC\":{\"type\":0,\"maximum\":255,\"current\":1}}}\n";
    EXPECT_EQ(windows[0], "{\"id\":65537,\"name\":\"DELL S2817Q\",\"ddcci\":true,\"api\":\"Vista API\","
                          "\"native\":false,\"model\":\"Q27B\"," + values);
    // The generic driver names no interface; everything the monitor answered is the same.
    EXPECT_EQ(sdk[0], "{\"id\":65537,\"name\":\"DELL S2817Q\",\"ddcci\":true,\"api\":\"\",\"native\":true,"
                      "\"model\":\"Q27B\"," + values);
}

TEST(DdcProbeTest, PrintsEachDisplayTheSdkFoundThroughTheGenericDriver)
{
    int exitCode = -1;
    std::vector<std::string> lines;
    // The SDK's monitor-configuration lookup announces itself with a plain line.
    for (const std::string& line : runProbe("--sdk", exitCode))
        if (line.rfind("{", 0) == 0)
            lines.push_back(line);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"port\":65537,\"driverType\":16,\"driver\":\"GDI API\",\"pnpId\":\"DEL40EE\","
                        "\"monitorName\":\"DELL S2817Q\",\"serial\":\"J42MC774133I\",\"ddcci\":true,\"vcp10\":75,"
                        "\"model\":\"P2414H\",\"capabilitiesLength\":274}\n");
    EXPECT_EQ(lines[1], "{\"port\":65538,\"driverType\":16,\"driver\":\"GDI API\",\"pnpId\":\"AOC2270\","
                        "\"monitorName\":\"2270W\",\"serial\":\"ANWG71A000322\",\"ddcci\":false,\"vcp10\":null,"
                        "\"model\":null,\"capabilitiesLength\":null}\n");
}

TEST(DdcProbeTest, TheShippedMachinesOfRealMonitorsShowWholeStringsOnEveryPath)
{
    // By PnP id: the length of the monitor's capabilities string, and its brightness.
    const std::map<std::string, std::pair<int, int>> expected = {
        {"DELA07B", {1207, 75}}, {"NEC65F2", {294, 60}}, {"VSCD239", {260, 40}}, {"SAM0C18", {232, 90}}};
    for (const char* name : {"real-monitors", "real-monitors-nvidia", "real-monitors-amd", "real-monitors-intel-cui",
                             "real-monitors-intel-control"}) {
        SCOPED_TRACE(name);
        std::ifstream file(std::string(MONOVUE_MACHINES_DIR) + "/" + name + ".xml");
        std::stringstream description;
        description << file.rdbuf();
        int exitCode = -1;
        size_t seen = 0;
        const std::string stepped = withClock(description.str(), kSteppedClock);
        ASSERT_NE(stepped, description.str());
        for (const std::string& line : test::runProbe(stepped, "--sdk", exitCode)) {
            if (line.rfind("{", 0) != 0)
                continue;
            for (const auto& [pnpId, values] : expected) {
                if (line.find("\"pnpId\":\"" + pnpId + "\"") == std::string::npos)
                    continue;
                ++seen;
                EXPECT_NE(line.find("\"ddcci\":true,\"vcp10\":" + std::to_string(values.second) + ","),
                          std::string::npos)
                    << line;
                EXPECT_NE(line.find("\"capabilitiesLength\":" + std::to_string(values.first) + "}"), std::string::npos)
                    << line;
            }
        }
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(seen, 4u);
    }
}

TEST(DdcProbeTest, AMonitorSlowerThanWindowsWaitsIsListedAsTheDisplaySdkReachesIt)
{
    // The NVIDIA desk's ViewSonic needs 100 ms before each reply: Windows' monitor API gets no
    // value from it, the NVIDIA path gets its brightness and its capabilities. Without the
    // library it has no DDC/CI; at 60 ms Windows reaches it.
    struct Case {
        int replyMs;
        bool gpuLibrary;
        std::string line;
    };
    const Case cases[] = {
        {100, true,
         R"({"id":65539,"name":"VG1655","ddcci":true,"api":"NV3 API","native":true,"model":"W2413","moba":false,)"
         R"("vcp":{"10":{"type":0,"maximum":100,"current":40},"12":{"type":0,"maximum":100,"current":50}}})"},
        {100, false,
         R"({"id":65539,"name":"VG1655","ddcci":false,"api":"Vista API","native":false,"model":null,"moba":false,)"
         R"("vcp":{}})"},
        {60, false,
         R"({"id":65539,"name":"VG1655","ddcci":true,"api":"Vista API","native":false,"model":"W2413","moba":false,)"
         R"("vcp":{"10":{"type":0,"maximum":100,"current":40},"12":{"type":0,"maximum":100,"current":50}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.replyMs) + (c.gpuLibrary ? " ms with" : " ms without") + " the library");
        int exitCode = -1;
        const std::vector<std::string> lines =
            jsonLines(test::runProbe(test::nvidiaDeskWithSlowViewSonic(c.replyMs, c.gpuLibrary), "--ddc", exitCode));
        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_EQ(lines[2], c.line + "\n");
    }
}

// A copy of a shipped desk on a stepped clock, each (from, to) replaced once, and without its
// NVIDIA library when `gpuLibrary` is false.
std::string deskCopy(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits,
                     bool gpuLibrary = true)
{
    std::string description = withClock(test::shippedMachine(name), kSteppedClock);
    for (const auto& [from, to] : edits) {
        const size_t at = description.find(from);
        EXPECT_NE(at, std::string::npos) << name << " lacks " << from;
        if (at != std::string::npos)
            description.replace(at, from.size(), to);
    }
    const size_t library = description.find("<nvapi>");
    if (!gpuLibrary && library != std::string::npos)
        description.erase(library, description.find("</nvapi>") + std::string("</nvapi>").size() - library);
    return description;
}

TEST(DdcProbeTest, ASlowMonitorsCapabilitiesComeThroughAPathThatReachesThemAndCostItsNeighboursNothing)
{
    // The plug-in's own tests cover the desks where the ViewSonic alone goes to the display SDK;
    // here the SDK serves every monitor from the start, and a string Windows' API cuts.
    const std::string sixtyMs = R"(<timing get-vcp-ms="60" capabilities-ms="60"/>)";
    const std::string hundredMs = R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)";
    const std::string nullWhenEarly = R"(<ddcci vcp-version="2.0" early-read="null-message">)";
    // The ViewSonic ("VG1655", the third display) and the Samsung after it ("S22E390"), by
    // their model and the codes read: a whole string gives contrast (12) besides brightness.
    const std::string viewSonic = R"("model":"W2413","moba":false,"vcp":{"10":{"type":0,"maximum":100,"current":40},)"
                                  R"("12":{"type":0,"maximum":100,"current":50}}})";
    const std::string samsung = R"("model":"25UM65","moba":false,"vcp":{"10":{"type":0,"maximum":100,"current":90},)"
                                R"("12":{"type":0,"maximum":100,"current":50}}})";
    struct Case {
        const char* what;
        std::string description;
        std::string arguments;
        std::string viewSonicApi;
        std::string viewSonicShows;
    };
    const Case cases[] = {
        {"Intel CUI desk, 100 ms, the display SDK serving every monitor",
         deskCopy("real-monitors-intel-cui", {{sixtyMs, hundredMs}}), "--ddc --sdk-backend",
         R"("api":"INTEL API","native":true,)", viewSonic},
        // Windows' API takes the null message to a read made too soon for the end of the string
        // and hands on its first 32 bytes: no model of them is shown, the brightness is.
        {"NVIDIA desk without the library, 60 ms and the null message to an early read",
         deskCopy("real-monitors-nvidia", {{R"(<ddcci vcp-version="2.0">)", nullWhenEarly}}, false), "--ddc",
         R"("api":"Vista API","native":false,)",
         R"("model":"","moba":false,"vcp":{"10":{"type":0,"maximum":100,"current":40}}})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int exitCode = -1;
        const std::vector<std::string> lines = jsonLines(test::runProbe(c.description, c.arguments, exitCode));
        EXPECT_EQ(exitCode, 0);
        ASSERT_EQ(lines.size(), 4u);
        EXPECT_NE(lines[2].find(R"("name":"VG1655","ddcci":true,)" + c.viewSonicApi + c.viewSonicShows),
                  std::string::npos)
            << lines[2];
        EXPECT_NE(lines[3].find(R"("name":"S22E390","ddcci":true,)"), std::string::npos) << lines[3];
        EXPECT_NE(lines[3].find(samsung), std::string::npos) << lines[3];
    }
}

TEST(DdcProbeTest, TheSdkReadsStringsWhoseParenthesesDoNotBalanceWhole)
{
    // The NVIDIA desk with its strings as some firmware sends them: the Dell's and the NEC's
    // (null-ended) without their last ")", the ViewSonic naming its model "W2413(HDMI"; or the
    // NEC's whole string with a stray "(" after it, and the ViewSonic needing 100 ms before each
    // reply, answering earlier reads with the null message after its VCP list has closed.
    const std::vector<std::pair<std::string, std::string>> outerLeftOpen = {
        {"DC(Display Mode)))</capabilities>", "DC(Display Mode))</capabilities>"},
        {"mccs_ver(2.1))</capabilities>", "mccs_ver(2.1)</capabilities>"},
        {"model(W2413)", "model(W2413(HDMI)"}};
    const std::vector<std::pair<std::string, std::string>> strayOpen = {
        {"mccs_ver(2.1))</capabilities>", "mccs_ver(2.1))(</capabilities>"},
        {R"(<timing get-vcp-ms="60" capabilities-ms="60"/>)", R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)"},
        {R"(<ddcci vcp-version="2.0">)", R"(<ddcci vcp-version="2.0" early-read="null-message">)"}};
    struct Case {
        const char* what;
        std::string description;
        // By PnP id: the SDK's model and the length of the string it read.
        std::map<std::string, std::pair<std::string, int>> strings;
    };
    const std::map<std::string, std::pair<std::string, int>> leftOpen = {
        {"DELA07B", {"U2412M", 1206}}, {"NEC65F2", {"s3219d", 293}}, {"VSCD239", {"W2413(HDMI", 265}}};
    const Case cases[] = {
        {"outer parenthesis left open", deskCopy("real-monitors-nvidia", outerLeftOpen), leftOpen},
        {"outer parenthesis left open, generic driver", deskCopy("real-monitors-nvidia", outerLeftOpen, false),
         leftOpen},
        {"a stray parenthesis, a slow ViewSonic", deskCopy("real-monitors-nvidia", strayOpen),
         {{"NEC65F2", {"s3219d", 295}}, {"VSCD239", {"W2413", 260}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int exitCode = -1;
        size_t seen = 0;
        for (const std::string& line : jsonLines(test::runProbe(c.description, "--sdk", exitCode))) {
            for (const auto& [pnpId, string] : c.strings) {
                if (line.find("\"pnpId\":\"" + pnpId + "\"") == std::string::npos)
                    continue;
                ++seen;
                EXPECT_NE(line.find("\"model\":\"" + string.first + "\",\"capabilitiesLength\":" +
                                    std::to_string(string.second) + "}"),
                          std::string::npos)
                    << line;
            }
        }
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(seen, c.strings.size());
    }
}

} // namespace
