// monovue-probe --sdk on a machine with two NVIDIA GPUs names the NVIDIA driver for each display.
#include "ProbeRun.h"
#include "support/NvidiaMachineDescription.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(NvidiaProbeTest, NamesTheNvidiaDriverForEveryDisplay)
{
    int exitCode = -1;
    std::vector<std::string> lines;
    // Stepped machine time: the DDC/CI reads wait on the machine's clock, not for seconds of the host's.
    std::string description = test::nvidiaMachineDescription({});
    description.insert(description.find("<displays>"), "<clock stepped=\"true\"/>");
    for (const std::string& line : test::runProbe(description, "--sdk", exitCode))
        if (line.rfind("{", 0) == 0)
            lines.push_back(line);
    EXPECT_EQ(exitCode, 0);
    ASSERT_EQ(lines.size(), 3u);
    // In port order: GPU 1's first display, GPU 2's first, GPU 1's second.
    const char* expected[] = {R"({"port":65537,"driverType":4,"driver":"NV3 API","pnpId":"DELA07B")",
                              R"({"port":65538,"driverType":4,"driver":"NV3 API","pnpId":"BNQ7F05")",
                              R"({"port":131073,"driverType":4,"driver":"NV3 API","pnpId":"GSM5B54")"};
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].rfind(expected[i], 0), 0u) << lines[i];
}

} // namespace
