/*
 * Filters a mode list in place against one of two fixed resolution sets, chosen by the monitor's
 * native size.
 */
#include "BrandModeList.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace VMK {
namespace {

using Size = std::pair<DWORD, DWORD>;

const std::vector<Size> kLargeSet{{3840, 2160}, {2560, 1440}, {1920, 1080}, {1920, 1200},
                                  {1440, 900},  {1280, 1024}, {1024, 768},  {800, 600}};
const std::vector<Size> kSmallSet{{1920, 1080}, {1440, 900}, {1280, 1024}, {1024, 768}, {800, 600}};

} // namespace

void keepBrandResolutions(std::list<DisplaySetting>& modes, int nativeWidth, int nativeHeight)
{
    // Both sides must reach the threshold, so a native size of 2560 x 1080 gets the small set.
    const std::vector<Size>& allowed = nativeWidth >= 2560 && nativeHeight >= 1440 ? kLargeSet : kSmallSet;
    modes.remove_if([&allowed](const DisplaySetting& mode) {
        // A mode is kept here only when both sides exceed 3840 x 2160; 5120 x 1440 falls through
        // to the set check and is removed.
        if (mode.width > 3840 && mode.height > 2160)
            return false;
        return std::find(allowed.begin(), allowed.end(), Size{mode.width, mode.height}) == allowed.end();
    });
}

} // namespace VMK
