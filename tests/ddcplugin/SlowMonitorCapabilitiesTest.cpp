// A slow ViewSonic's capabilities on the shipped desks of real monitors, read through whichever
// path reaches them: its model and the codes its string lists come whatever path serves its
// values, a capabilities request is on its bus, and the Samsung after it keeps its own string.
#include "DdcPluginFixture.h"
#include "support/BrandDesk.h"

#include <algorithm>
#include <ostream>
#include <stdexcept>

namespace {

constexpr int kSlowViewSonic = 0x10003;
constexpr int kNextSamsung = 0x10004;

struct SlowDesk {
    const char* name;    // the shipped machine
    const char* timing;  // the ViewSonic's timing in place of its 60 ms
    bool nullWhenEarly;  // it answers a read made too soon with the null message
};

void PrintTo(const SlowDesk& desk, std::ostream* out)
{
    *out << desk.name << ", " << desk.timing << (desk.nullWhenEarly ? ", the null message when early" : "");
}

std::string deskCopy(const SlowDesk& desk)
{
    std::string description = test::shippedMachine(desk.name);
    auto replace = [&](const std::string& from, const std::string& to) {
        const size_t at = description.find(from);
        if (at == std::string::npos)
            throw std::runtime_error(std::string(desk.name) + " lacks " + from);
        description.replace(at, from.size(), to);
    };
    replace("<clock speed=\"1\"", "<clock stepped=\"true\" speed=\"1\"");
    replace(R"(<timing get-vcp-ms="60" capabilities-ms="60"/>)", desk.timing);
    if (desk.nullWhenEarly)
        replace(R"(<ddcci vcp-version="2.0">)", R"(<ddcci vcp-version="2.0" early-read="null-message">)");
    return description;
}

class SlowMonitorCapabilitiesTest : public test::DdcPluginTest, public testing::WithParamInterface<SlowDesk> {
protected:
    SlowMonitorCapabilitiesTest() : DdcPluginTest(deskCopy(GetParam()), kFast) { clock().setStepped(true); }
};

TEST_P(SlowMonitorCapabilitiesTest, ItsModelAndListedCodesComeAndItsNeighbourKeepsItsOwn)
{
    startProduct();
    for (const int display : {kSlowViewSonic, kNextSamsung})
        ASSERT_TRUE(waitUntil([this, display] { return !plugin().isEnumerating(display); }));
    const std::vector<test::Request> sent = requests("slow");
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [](const test::Request& r) { return r.opcode == 0xF3; }));

    std::wstring model;
    plugin().getCapabilityModel(kSlowViewSonic, model);
    EXPECT_EQ(model, L"W2413");
    std::list<int> contrast, inputs;
    EXPECT_TRUE(ddc().getVcpValues(kSlowViewSonic, 0x12, contrast));
    ASSERT_TRUE(ddc().getVcpValues(kSlowViewSonic, 0x60, inputs));
    EXPECT_EQ(inputs, (std::list<int>{0x01, 0x03, 0x11}));
    int type = 0, maximum = 0, current = 0;
    ASSERT_TRUE(ddc().queryVcp(kSlowViewSonic, 0x10, type, maximum, current));
    EXPECT_EQ(current, 40);

    plugin().getCapabilityModel(kNextSamsung, model);
    EXPECT_EQ(model, L"25UM65");
    EXPECT_TRUE(ddc().getVcpValues(kNextSamsung, 0x12, contrast));
}

INSTANTIATE_TEST_SUITE_P(
    Desks, SlowMonitorCapabilitiesTest,
    testing::Values(SlowDesk{"real-monitors-nvidia", R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)", true},
                    SlowDesk{"real-monitors-intel-cui", R"(<timing get-vcp-ms="100" capabilities-ms="100"/>)", false},
                    SlowDesk{"real-monitors-nvidia", R"(<timing get-vcp-ms="40" capabilities-ms="100"/>)", false}));

} // namespace
