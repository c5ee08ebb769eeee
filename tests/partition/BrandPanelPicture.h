#pragma once
// The brand's send-to panel on the default machine as the machine recorded its layered picture:
// 417 x 170, the DELL's miniature in the slot {6, 6, 276, 164} and the AOC's in {276, 6, 411, 85},
// the DELL's two columns meeting at panel x 141.
#include <windows.h>

#include <sim/LayeredWindows.h>

#include <optional>

namespace test {

// A point of the panel over the DELL's right zone (panel x 142 to 265).
constexpr POINT kOverTheDellsRightZone{200, 80};
// That point on the screen, for the panel where it stands.
inline POINT overTheDellsRightZone(const RECT& panel)
{
    return POINT{panel.left + kOverTheDellsRightZone.x, panel.top + kOverTheDellsRightZone.y};
}

// The panel's last recorded picture once the DELL's right zone is lit (waits as test::waitUntil
// does); none when it never was.
std::optional<sim::LayeredLook> pictureWithTheDellsRightZoneLit(HWND panel);
// The picture's blending, the brand's cells and outlines, the dashed line between the DELL's
// zones and the highlight over its right zone.
void expectTheBrandsPanelPicture(const sim::LayeredLook& look);

} // namespace test
