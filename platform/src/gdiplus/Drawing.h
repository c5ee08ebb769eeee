#pragma once
// Internal to GDI+: what graphics draw into, and the brushes, pens and fonts they draw with.
#include <gdiplus.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace Gdiplus {

// Pixels a graphics draws into, for the time of one call: premultiplied ARGB.
class Target {
public:
    virtual ~Target() = default;
    virtual LONG width() const = 0;
    virtual LONG height() const = 0;
    virtual uint32_t get(LONG x, LONG y) const = 0;
    virtual void set(LONG x, LONG y, uint32_t premultiplied) = 0;
    // Drawing stays inside (right and bottom outside).
    RECT clip{};

    bool inside(LONG x, LONG y) const
    {
        return x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
    }
    // A premultiplied colour over what is there.
    void blend(LONG x, LONG y, uint32_t premultiplied);
};

// Runs `draw` on what the graphics draws into; false for an unknown graphics.
bool withTarget(GpGraphics* graphics, const std::function<void(Target&)>& draw);

struct SolidBrush {
    ARGB color = 0;
};
struct PenRecord {
    ARGB color = 0;
    // In pixels.
    REAL width = 1;
    DashStyle dashStyle = DashStyleSolid;
    REAL dashOffset = 0;
    DashCap dashCap = DashCapFlat;
};

std::optional<SolidBrush> findBrush(const GpBrush* brush);
std::optional<PenRecord> findPen(const GpPen* pen);

// A length in `unit` as pixels at 96 DPI.
REAL toPixels(REAL length, Unit unit);

} // namespace Gdiplus
