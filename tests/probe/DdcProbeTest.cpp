// monovue-probe --ddc and --sdk on the default machine, run as a user runs it: the DELL answers
// DDC/CI with its capabilities' model and the values read; the AOC does not.
#include "ProbeRun.h"

#include <sim/Machine.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The default machine with its clock sped up, so that reading the capabilities takes little time.
std::string fastDefaultMachine()
{
    std::string description = sim::defaultMachineDescription();
    const std::string normal = "<clock speed=\"1\"";
    const size_t at = description.find(normal);
    if (at != std::string::npos)
        description.replace(at, normal.size(), "<clock speed=\"20\"");
    return description;
}

std::vector<std::string> runProbe(const std::string& arguments, int& exitCode)
{
    return test::runProbe(fastDefaultMachine(), arguments, exitCode);
}

TEST(DdcProbeTest, PrintsEachActiveDisplayAsTheDdcPluginFoundIt)
{
    int exitCode = -1;
    const std::vector<std::string> lines = runProbe("--ddc", exitCode);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "{\"id\":65537,\"name\":\"DELL S2817Q\",\"ddcci\":true,\"api\":\"Vista API\","
                        "\"model\":\"P2414H\",\"vcp\":{\"C9\":{\"type\":0,\"maximum\":65535,\"current\":258}}}\n");
    EXPECT_EQ(lines[1], "{\"id\":65538,\"name\":\"2270W\",\"ddcci\":false,\"api\":\"Vista API\",\"model\":null,"
                        "\"vcp\":{}}\n");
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

TEST(DdcProbeTest, TheSdkBackEndFindsTheSameValuesAsTheWindowsOne)
{
    int windowsExit = -1, sdkExit = -1;
    const std::vector<std::string> windows = runProbe("--ddc", windowsExit);
    const std::vector<std::string> sdk = jsonLines(runProbe("--ddc --sdk-backend", sdkExit));
    EXPECT_EQ(windowsExit, 0);
    EXPECT_EQ(sdkExit, 0);
    ASSERT_EQ(windows.size(), 2u);
    ASSERT_EQ(sdk.size(), 2u);
    // The generic driver names no interface; everything the monitors answered is the same.
    for (size_t i = 0; i < windows.size(); ++i) {
        std::string expected = windows[i];
        const std::string vista = "\"api\":\"Vista API\"";
        expected.replace(expected.find(vista), vista.size(), "\"api\":\"\"");
        EXPECT_EQ(sdk[i], expected);
    }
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
                        "\"model\":\"P2414H\"}\n");
    EXPECT_EQ(lines[1], "{\"port\":65538,\"driverType\":16,\"driver\":\"GDI API\",\"pnpId\":\"AOC2270\","
                        "\"monitorName\":\"2270W\",\"serial\":\"ANWG71A000322\",\"ddcci\":false,\"vcp10\":null,"
                        "\"model\":null}\n");
}

} // namespace
