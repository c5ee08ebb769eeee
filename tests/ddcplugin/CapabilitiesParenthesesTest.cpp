// Capabilities strings whose parentheses do not balance, as real firmware sends them, on the
// shipped NVIDIA desk of real monitors: whole strings keep their model and every listed control
// on each path to the monitors; a string that stops before its VCP list closes is asked again,
// and taken only once every path has given that same text.
#include "DdcPluginFixture.h"
#include "support/BrandDesk.h"

#include <SdkBackedBuilders.h>

#include <DdcPlugin_Tavo.h>

#include <algorithm>
#include <list>
#include <ostream>
#include <stdexcept>
#include <utility>
#include <vector>

// Its own names: the DDC/CI tests compile in batches, and the NVIDIA desk's tests name their
// ViewSonic and desks too.
namespace parentheses {

constexpr int kDell = 0x10001;
constexpr int kNec = 0x10002;
constexpr int kViewSonic = 0x10003;

using Edits = std::vector<std::pair<std::string, std::string>>;

// The Dell without its string's last ")", the NEC's null-ended string without its last ")",
// the ViewSonic naming its model "W2413(HDMI".
const Edits kOuterLeftOpen = {{"DC(Display Mode)))</capabilities>", "DC(Display Mode))</capabilities>"},
                              {"mccs_ver(2.1))</capabilities>", "mccs_ver(2.1)</capabilities>"},
                              {"model(W2413)", "model(W2413(HDMI)"}};
// The NEC's whole string followed by a stray "(".
const Edits kStrayOpen = {{"mccs_ver(2.1))</capabilities>", "mccs_ver(2.1))(</capabilities>"}};

std::string deskWith(const Edits& edits, bool gpuLibrary)
{
    return test::shippedMachineSteppedWith("real-monitors-nvidia", edits, gpuLibrary);
}

struct Path {
    const char* name;
    bool gpuLibrary; // the machine has the NVIDIA library
    bool sdkBackEnd; // every display on the display SDK's back end from the start
};

struct Desk {
    const char* name;
    const Edits* edits;
    Path path;
};

void PrintTo(const Desk& desk, std::ostream* out)
{
    *out << desk.name << ", " << desk.path.name;
}

// A monitor's model and the value lists of its colour presets (14) and, for a monitor that has
// them (a listed code the monitor answers as unsupported is dropped), its inputs (60).
struct Listed {
    int display;
    const wchar_t* model;
    std::list<int> presets;
    std::list<int> inputs; // empty: not checked
};

class CapabilitiesParenthesesTest : public test::DdcPluginTest {
protected:
    CapabilitiesParenthesesTest(const std::string& description, bool sdkBackEnd)
        : DdcPluginTest(description, kFast, VMK::productBuildersOnTheSdk(sdkBackEnd))
    {
        clock().setStepped(true);
    }
    void startAndEnumerate()
    {
        startProduct();
        for (const int display : {kDell, kNec, kViewSonic, 0x10004})
            ASSERT_TRUE(waitUntil([this, display] { return !plugin().isEnumerating(display); })) << display;
    }
    // How often the monitor was asked for its string from the start.
    size_t firstSegmentRequests(const std::string& monitor)
    {
        const std::vector<test::Request> sent = requests(monitor);
        return static_cast<size_t>(std::count_if(sent.begin(), sent.end(), [](const test::Request& r) {
            return r.opcode == 0xF3 && r.data == std::vector<uint8_t>{0, 0};
        }));
    }
    std::wstring modelOf(int display)
    {
        std::wstring model;
        plugin().getCapabilityModel(display, model);
        return model;
    }
    void expectListed(const Listed& listed)
    {
        SCOPED_TRACE(listed.display);
        EXPECT_EQ(modelOf(listed.display), listed.model);
        std::list<int> contrast, presets, inputs;
        EXPECT_TRUE(ddc().getVcpValues(listed.display, 0x12, contrast));
        EXPECT_TRUE(ddc().getVcpValues(listed.display, 0x14, presets));
        EXPECT_EQ(presets, listed.presets);
        if (listed.inputs.empty())
            return;
        EXPECT_TRUE(ddc().getVcpValues(listed.display, 0x60, inputs));
        EXPECT_EQ(inputs, listed.inputs);
    }
};

const Listed kDellListed = {kDell, L"U2412M", {0x01, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0B, 0x0C},
                            {0x0F, 0x11, 0x12, 0x13, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x25, 0x26, 0x27}};
const Listed kNecListed = {kNec, L"s3219d", {0x05, 0x08, 0x0B, 0x0C}, {}};

class UnbalancedStringTest : public CapabilitiesParenthesesTest, public testing::WithParamInterface<Desk> {
protected:
    UnbalancedStringTest()
        : CapabilitiesParenthesesTest(deskWith(*GetParam().edits, GetParam().path.gpuLibrary),
                                      GetParam().path.sdkBackEnd)
    {
    }
};

TEST_P(UnbalancedStringTest, KeepsTheModelAndEveryListedControlFromTheFirstReply)
{
    startAndEnumerate();
    // Each string was taken as it first came, not asked for again. Windows' API asks a monitor
    // that has not answered in its wait (the ViewSonic, 60 ms) once more itself.
    EXPECT_EQ(firstSegmentRequests("long-caps"), 1u);
    EXPECT_EQ(firstSegmentRequests("null-end"), 1u);
    EXPECT_LE(firstSegmentRequests("slow"), 2u);
    expectListed(kDellListed);
    expectListed(kNecListed);
    // The model is the text after "model(" up to the first ")".
    const bool holdsParenthesis = GetParam().edits == &kOuterLeftOpen;
    expectListed({kViewSonic, holdsParenthesis ? L"W2413(HDMI" : L"W2413", {0x05, 0x06, 0x08, 0x0B}, {}});
}

const Path kPaths[] = {{"Windows' API", true, false},
                       {"the NVIDIA path", true, true},
                       {"the display SDK without the NVIDIA library", false, true},
                       {"Windows' API without the NVIDIA library", false, false}};

std::vector<Desk> desks()
{
    std::vector<Desk> all;
    for (const Path& path : kPaths) {
        all.push_back({"the outer parenthesis left open", &kOuterLeftOpen, path});
        all.push_back({"a stray parenthesis after the string", &kStrayOpen, path});
    }
    return all;
}

INSTANTIATE_TEST_SUITE_P(Desks, UnbalancedStringTest, testing::ValuesIn(desks()));

// The desk with the Dell sending `capabilities`, ended as `end` says ("" the empty segment).
std::string deskWithDellSending(const std::string& capabilities, const std::string& end, const Path& path)
{
    std::string description = deskWith({}, path.gpuLibrary);
    const std::string open = "<capabilities>(prot(monitor)type(LCD)model(U2412M)";
    const size_t from = description.find(open);
    const size_t to = description.find("</capabilities>", from);
    if (from == std::string::npos || to == std::string::npos)
        throw std::runtime_error("real-monitors-nvidia.xml lacks the Dell's capabilities");
    const std::string element = end.empty() ? "<capabilities>" : "<capabilities end=\"" + end + "\">";
    description.replace(from, to - from, element + capabilities);
    return description;
}

struct OpenList {
    const char* what;
    const char* capabilities;
    const char* end; // "" the empty segment, or "null-message"
    Path path;
    bool taken; // its codes are taken
};

void PrintTo(const OpenList& c, std::ostream* out)
{
    *out << c.what << ", " << c.path.name;
}

constexpr const char* kListLeftOpen = "(prot(monitor)type(LCD)model(U2412M)cmds(01 02 03 07 0C E3 F3)vcp(02 04 05 08 "
                                      "10 12 14(01 04 05 06 08 09 0B 0C) 16 60(0F 11 12) 62";
constexpr const char* kFirstSegment = "(prot(monitor)type(LCD)model(U2412";

class OpenVcpListTest : public CapabilitiesParenthesesTest, public testing::WithParamInterface<OpenList> {
protected:
    OpenVcpListTest()
        : CapabilitiesParenthesesTest(deskWithDellSending(GetParam().capabilities, GetParam().end, GetParam().path),
                                      GetParam().path.sdkBackEnd)
    {
    }
};

TEST_P(OpenVcpListTest, IsAskedAgainAndTakenOnlyWhenEveryPathGaveIt)
{
    const OpenList& c = GetParam();
    startAndEnumerate();
    // Windows' API asks the monitor again after the first reply (the display SDK keeps what it
    // read for the enumeration).
    if (!c.path.sdkBackEnd)
        EXPECT_GT(firstSegmentRequests("long-caps"), 1u);
    std::list<int> values;
    if (!c.taken) {
        // Its brightness is all there is to work with, and it names no model.
        EXPECT_EQ(modelOf(kDell), L"");
        EXPECT_TRUE(ddc().getVcpValues(kDell, 0x10, values));
        EXPECT_FALSE(ddc().getVcpValues(kDell, 0x12, values));
        EXPECT_FALSE(ddc().getVcpValues(kDell, 0x60, values));
        return;
    }
    // The codes read as the list stands: the last word, which no blank or bracket completes, is
    // not one of them.
    EXPECT_EQ(modelOf(kDell), L"U2412M");
    EXPECT_TRUE(ddc().getVcpValues(kDell, 0x12, values));
    ASSERT_TRUE(ddc().getVcpValues(kDell, 0x14, values));
    EXPECT_EQ(values, (std::list<int>{0x01, 0x04, 0x05, 0x06, 0x08, 0x09, 0x0B, 0x0C}));
    ASSERT_TRUE(ddc().getVcpValues(kDell, 0x60, values));
    EXPECT_EQ(values, (std::list<int>{0x0F, 0x11, 0x12}));
    EXPECT_FALSE(ddc().getVcpValues(kDell, 0x62, values));
    // The neighbours keep theirs.
    EXPECT_EQ(modelOf(kNec), L"s3219d");
}

INSTANTIATE_TEST_SUITE_P(
    Strings, OpenVcpListTest,
    testing::Values(OpenList{"a list left open", kListLeftOpen, "", kPaths[0], true},
                    OpenList{"a list left open", kListLeftOpen, "", kPaths[1], true},
                    OpenList{"a list left open", kListLeftOpen, "", kPaths[3], true},
                    // Windows' API takes the null message for the end, the display SDK does not
                    // before the list closes: the paths disagree.
                    OpenList{"a list left open, ended by the null message", kListLeftOpen, "null-message",
                             kPaths[0], false},
                    OpenList{"a first segment alone", kFirstSegment, "", kPaths[0], false},
                    OpenList{"a first segment alone", kFirstSegment, "", kPaths[1], false}));

} // namespace parentheses
