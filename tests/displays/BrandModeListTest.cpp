// The brand's resolutions: the smaller set below a native 2560 x 1440, the larger from there up,
// and anything beyond 3840 x 2160 in both directions on any monitor; the order stays.
#include <BrandModeList.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using Sizes = std::vector<std::pair<DWORD, DWORD>>;

Sizes kept(const Sizes& offered, int nativeWidth, int nativeHeight)
{
    std::list<VMK::DisplaySetting> modes;
    for (const auto& [width, height] : offered)
        modes.emplace_back(width, height);
    VMK::keepBrandResolutions(modes, nativeWidth, nativeHeight);
    Sizes result;
    for (const VMK::DisplaySetting& mode : modes)
        result.emplace_back(mode.width, mode.height);
    return result;
}

TEST(BrandModeList, KeepsTheResolutionsOfTheMonitorsSize)
{
    const Sizes offered{{800, 600},   {1024, 768},  {1280, 720},  {1280, 1024}, {1440, 900}, {1920, 1080},
                        {1920, 1200}, {2560, 1440}, {3840, 2160}, {3840, 2400}, {5120, 2880}};
    EXPECT_EQ(kept(offered, 1920, 1080),
              (Sizes{{800, 600}, {1024, 768}, {1280, 1024}, {1440, 900}, {1920, 1080}, {5120, 2880}}));
    EXPECT_EQ(kept(offered, 2560, 1440),
              (Sizes{{800, 600}, {1024, 768}, {1280, 1024}, {1440, 900}, {1920, 1080}, {1920, 1200}, {2560, 1440},
                     {3840, 2160}, {5120, 2880}}));
    // Wide but not tall enough for the larger set.
    EXPECT_EQ(kept({{2560, 1440}, {1920, 1080}}, 3440, 1080), (Sizes{{1920, 1080}}));
}

} // namespace
