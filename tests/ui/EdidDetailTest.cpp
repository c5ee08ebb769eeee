// The information page's EDID texts, over real monitors' EDIDs (the chromaticities as an
// independent decoder gives them) and over real EDIDs with one field changed.
#include "support/TestEdids.h"

#include <viewmodels/EdidDetail.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Edid = std::vector<unsigned char>;

// Builds a real monitor's EDID with single bytes overwritten, so each case changes just one field.
// Pairs are offset then value, applied in order, so a repeated offset keeps its last value.
Edid changed(const std::string& name, std::initializer_list<std::pair<int, unsigned char>> bytes)
{
    Edid edid = test::edidBytes(name);
    for (const auto& [offset, value] : bytes)
        edid[offset] = value;
    return edid;
}

std::wstring detail(const Edid& edid, int id)
{
    // Seeded with non-empty text so the unknown-id case, which expects an empty result, shows that
    // formatEdidDetail clears its output rather than leaving it untouched.
    std::wstring text = L"stale";
    VMK::formatEdidDetail(edid.data(), id, text);
    return text;
}

TEST(EdidDetailTest, TextsOfRealMonitors)
{
    // Read once and captured by reference; cases that need another or a changed EDID build it
    // inside their own lambda.
    const Edid aoc = test::edidBytes("030_AOC_AOC2701");
    struct Case {
        const char* what;
        std::function<std::wstring()> text;
        std::wstring expected;
    };
    // Per the EDID layout, byte 20 is the video input and bytes 16 and 17 are week and year since
    // 1990. So 0x20 gives analogue at 0.714/0.286, and year byte 29 gives 2019.
    const Case cases[] = {
        {"digital input", [&] { return VMK::formatVideoSignal(aoc.data()); }, L"Digital"},
        {"analogue 0.700", [] { return VMK::formatVideoSignal(test::edidBytes("045_Ancor_Communications_ACI20A2").data()); },
         L"Analog0.700,0.300"},
        {"analogue 0.714", [] { return VMK::formatVideoSignal(changed("030_AOC_AOC2701", {{20, 0x20}}).data()); },
         L"Analog0.714,0.286"},
        {"analogue 0.700/0.000", [] { return VMK::formatVideoSignal(test::edidBytes("059_Dell_DEL4012").data()); },
         L"Analog0.700,0.000"},
        {"screen size", [&] { return VMK::formatScreenSize(aoc.data()); }, L"600mm x 340mm (~27)"},
        {"no screen size", [] { return VMK::formatScreenSize(test::edidBytes("042_Others_AAA0000").data()); },
         L"000mm x 000mm (~0)"},
        {"gamma", [&] { return detail(aoc, VMK::kEdidGamma); }, L"2.20"},
        {"week", [&] { return detail(aoc, VMK::kEdidManufactureDate); }, L"Week 47, 2019"},
        {"week 12", [] { return detail(changed("030_AOC_AOC2701", {{16, 12}, {17, 29}}), VMK::kEdidManufactureDate); },
         L"Week 12, 2019"},
        {"version", [&] { return detail(aoc, VMK::kEdidVersion); }, L"1.3"},
        {"red", [&] { return detail(aoc, VMK::kEdidRedChromaticity); }, L"Rx 0.684 - Ry 0.309"},
        {"green", [&] { return detail(aoc, VMK::kEdidGreenChromaticity); }, L"Gx 0.253 - Gy 0.668"},
        {"blue", [&] { return detail(aoc, VMK::kEdidBlueChromaticity); }, L"Bx 0.147 - By 0.078"},
        {"white", [&] { return detail(aoc, VMK::kEdidWhitePoint); }, L"Wx 0.312 - Wy 0.329"},
        {"unknown id", [&] { return detail(aoc, 122); }, L""},
    };
    // EXPECT lets later rows run after a failure, and `what` names the failing row.
    for (const Case& c : cases)
        EXPECT_EQ(c.text(), c.expected) << c.what;
}

} // namespace
