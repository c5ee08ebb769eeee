#include "sim/WindowFrame.h"

namespace sim {
namespace {

// Window styles, as Windows numbers them.
constexpr uint32_t kThickFrame = 0x00040000;
constexpr uint32_t kDialogFrame = 0x00400000;
constexpr uint32_t kBorder = 0x00800000;
constexpr uint32_t kCaption = kBorder | kDialogFrame;
// Extended styles.
constexpr uint32_t kModalFrame = 0x00000001;
constexpr uint32_t kClientEdge = 0x00000200;
constexpr uint32_t kStaticEdge = 0x00020000;

using namespace framePart;

// A dialog's fixed frame, the one-pixel border and the caption's height.
constexpr int32_t kFixedBorder = 3;
constexpr int32_t kThinBorder = 1;
constexpr int32_t kCaptionHeight = 23;
// The menu bar (SM_CYMENU), the sunken client edge (SM_CXEDGE) and the static edge.
constexpr int32_t kMenuHeight = 20;
constexpr int32_t kClientEdgeWidth = 2;
constexpr int32_t kStaticEdgeWidth = 1;
// How far along an edge the sizing corner reaches from the corner itself.
constexpr int32_t kCornerReach = kSizingBorder + 16;

// The border of the frame the styles choose: sizing, fixed (a dialog's) or thin.
int32_t frameBorder(uint32_t style, uint32_t exStyle)
{
    if (style & kThickFrame)
        return kSizingBorder;
    if ((style & kDialogFrame) || (exStyle & kModalFrame))
        return kFixedBorder;
    if (style & kBorder)
        return kThinBorder;
    return 0;
}

int32_t borderOf(const DesktopWindow& window)
{
    // A maximised window's frame lies beyond the screen: nothing of it can be hit.
    if (window.showState == ShowState::Maximized)
        return 0;
    return frameBorder(window.style, 0);
}

int32_t sizingEdge(const Rect& rect, int32_t x, int32_t y, int32_t border)
{
    const bool left = x < rect.left + border;
    const bool right = x >= rect.right - border;
    const bool top = y < rect.top + border;
    const bool bottom = y >= rect.bottom - border;
    const bool nearLeft = x < rect.left + kCornerReach;
    const bool nearRight = x >= rect.right - kCornerReach;
    const bool nearTop = y < rect.top + kCornerReach;
    const bool nearBottom = y >= rect.bottom - kCornerReach;
    if ((top && nearLeft) || (left && nearTop))
        return kTopLeft;
    if ((top && nearRight) || (right && nearTop))
        return kTopRight;
    if ((bottom && nearLeft) || (left && nearBottom))
        return kBottomLeft;
    if ((bottom && nearRight) || (right && nearBottom))
        return kBottomRight;
    if (left)
        return kLeft;
    if (right)
        return kRight;
    return top ? kTop : kBottom;
}

} // namespace

FrameInsets frameInsets(uint32_t style, uint32_t exStyle, bool menu)
{
    int32_t side = frameBorder(style, exStyle);
    if (exStyle & kClientEdge)
        side += kClientEdgeWidth;
    if (exStyle & kStaticEdge)
        side += kStaticEdgeWidth;
    int32_t top = side;
    if ((style & kCaption) == kCaption)
        top += kCaptionHeight;
    if (menu)
        top += kMenuHeight;
    return FrameInsets{side, top, side, side};
}

int32_t hitTest(const DesktopWindow& window, int32_t x, int32_t y)
{
    const Rect& rect = window.rect;
    if (x < rect.left || x >= rect.right || y < rect.top || y >= rect.bottom)
        return kNowhere;
    // A minimised window is all caption.
    if (window.showState == ShowState::Minimized)
        return kCaptionHit;
    const int32_t border = borderOf(window);
    const bool inFrame =
        x < rect.left + border || x >= rect.right - border || y < rect.top + border || y >= rect.bottom - border;
    if (inFrame)
        return (window.style & kThickFrame) ? sizingEdge(rect, x, y, border) : kBorderHit;
    if ((window.style & kCaption) == kCaption && y < rect.top + border + kCaptionHeight)
        return kCaptionHit;
    return kClient;
}

} // namespace sim
