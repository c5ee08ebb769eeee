#pragma once
// A window's frame as Windows 10 draws it at 96 DPI, worked out from the window's styles: which
// part of a window a screen point falls on, with the numbers WM_NCHITTEST answers (HTCLIENT 1,
// HTCAPTION 2, HTLEFT 10 ... HTBOTTOMRIGHT 17, HTBORDER 18, HTNOWHERE 0 outside). The platform
// answers the message with it, and the machine's own programs (a service) ask it too.
#include "sim/DesktopWindow.h"

#include <cstdint>

namespace sim {

// The parts of a window hitTest() names.
namespace framePart {
enum : int32_t {
    kNowhere = 0,
    kClient = 1,
    kCaptionHit = 2,
    kLeft = 10,
    kRight = 11,
    kTop = 12,
    kTopLeft = 13,
    kTopRight = 14,
    kBottom = 15,
    kBottomLeft = 16,
    kBottomRight = 17,
    kBorderHit = 18,
};
} // namespace framePart

int32_t hitTest(const DesktopWindow& window, int32_t x, int32_t y);

// How far the frame of a window with these styles reaches beyond its client area on each side
// (what AdjustWindowRectEx adds): the border of the frame kind, the caption above, a menu bar
// below the caption when the window has one, and the sunken and static edges around the client.
struct FrameInsets {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};
FrameInsets frameInsets(uint32_t style, uint32_t exStyle, bool menu);

// The sizing border (the size frame with its padding) on each side of a sizable window.
constexpr int32_t kSizingBorder = 8;
// The sizes a user's drag keeps a window between when the window says nothing of its own
// (SM_CXMINTRACK and SM_CYMINTRACK; SM_CXMAXTRACK and SM_CYMAXTRACK: the virtual screen with a
// sizing border on each side).
constexpr Size kDefaultMinTrack{136, 39};
inline Size defaultMaxTrack(const Rect& virtualScreen)
{
    return Size{virtualScreen.width() + 2 * kSizingBorder, virtualScreen.height() + 2 * kSizingBorder};
}

} // namespace sim
