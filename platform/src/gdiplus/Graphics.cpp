// GDI+ graphics: drawing into a device context (a memory device context's bitmap, a window's
// surface) or into a bitmap: clearing, filled rectangles, lines and rectangles with dashed
// pens, and pictures. Drawing on the screen itself leaves nothing the machine keeps.
#include "Drawing.h"
#include "Images.h"
#include "Registry.h"
#include "Sessions.h"

#include "gdi/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Gdiplus {
namespace {

// What a graphics draws into: a device context or an image.
struct Surface {
    // The two creators each set exactly one of these. withTarget tries the image first.
    HDC dc = nullptr;
    GpImage* image = nullptr;
};

Registry<GpGraphics, Surface>& surfaces()
{
    // The registry is allocated on first use and never destroyed, so calls made during static
    // destruction still find it.
    static auto* instance = new Registry<GpGraphics, Surface>;
    return *instance;
}

// Wraps a canvas for the span of one withCanvas call and copies its clip. get and set dereference
// canvas.at unchecked, so callers stay inside the clip.
class CanvasTarget : public Target {
public:
    explicit CanvasTarget(const win32::gdi::Canvas& canvas) : canvas_(canvas) { clip = canvas.clip; }
    LONG width() const override { return canvas_.width; }
    LONG height() const override { return canvas_.height; }
    uint32_t get(LONG x, LONG y) const override { return *canvas_.at(x, y); }
    void set(LONG x, LONG y, uint32_t premultiplied) override { *canvas_.at(x, y) = premultiplied; }

private:
    const win32::gdi::Canvas& canvas_;
};

class PictureTarget : public Target {
public:
    explicit PictureTarget(Picture& picture) : picture_(picture)
    {
        // The clip is the whole picture, so nothing drawn can land outside it.
        clip = RECT{0, 0, static_cast<LONG>(picture.width), static_cast<LONG>(picture.height)};
    }
    LONG width() const override { return static_cast<LONG>(picture_.width); }
    LONG height() const override { return static_cast<LONG>(picture_.height); }
    uint32_t get(LONG x, LONG y) const override
    {
        return picture_.premultipliedAt(static_cast<UINT>(x), static_cast<UINT>(y));
    }
    void set(LONG x, LONG y, uint32_t premultiplied) override
    {
        picture_.setPremultiplied(static_cast<UINT>(x), static_cast<UINT>(y), premultiplied);
    }

private:
    Picture& picture_;
};

// The dash pattern in pen widths (on, off, ...); empty for a solid pen.
std::vector<REAL> dashPattern(DashStyle style)
{
    // The lengths are multiples of the pen width, alternating on and off, starting with on.
    switch (style) {
    case DashStyleDash:
        return {3, 1};
    case DashStyleDot:
        return {1, 1};
    case DashStyleDashDot:
        return {3, 1, 1, 1};
    case DashStyleDashDotDot:
        return {3, 1, 1, 1, 1, 1};
    default:
        return {};
    }
}

// Answers whether a distance along the stroke falls in an "on" part. For example, Dash at width 2
// gives a period of 8: distance 9 folds to 1, which is under 6, so it is on; distance 7 passes the
// 6, leaves 1 under 2, lands in part 1 and is off.
bool dashOn(const std::vector<REAL>& pattern, REAL width, REAL distance)
{
    if (pattern.empty())
        return true;
    REAL period = 0;
    for (REAL part : pattern)
        period += part * width;
    // fmod keeps the sign of the distance. Negative distances (before the start, on extended ends)
    // are folded into [0, period).
    REAL at = std::fmod(distance, period);
    if (at < 0)
        at += period;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (at < pattern[i] * width)
            return i % 2 == 0;
        at -= pattern[i] * width;
    }
    // Reached only when rounding leaves `at` at the very end of the period.
    return false;
}

// One straight stroke of the pen from (x1, y1) to (x2, y2), reaching `extend` past each end;
// `travelled` is how far the pattern has run before the stroke's start.
void stroke(Target& target, const PenRecord& pen, REAL x1, REAL y1, REAL x2, REAL y2, REAL extend, REAL travelled)
{
    const REAL dx = x2 - x1;
    const REAL dy = y2 - y1;
    const REAL length = std::hypot(dx, dy);
    // A zero-length stroke draws nothing, even with an extension.
    if (length == 0)
        return;
    const REAL ux = dx / length;
    const REAL uy = dy / length;
    // Pens thinner than one pixel are drawn one pixel wide.
    const REAL width = std::max(pen.width, 1.0f);
    const REAL half = width / 2;
    const std::vector<REAL> pattern = dashPattern(pen.dashStyle);
    const uint32_t color = premultiply(pen.color);
    // The bounding box grows by half the width, the extension and one pixel of slack, then is cut
    // to the clip.
    const REAL reach = half + extend + 1;
    const LONG left = std::max<LONG>(target.clip.left, static_cast<LONG>(std::floor(std::min(x1, x2) - reach)));
    // The right and bottom bounds are exclusive, hence the +1.
    const LONG right = std::min<LONG>(target.clip.right, static_cast<LONG>(std::ceil(std::max(x1, x2) + reach)) + 1);
    const LONG top = std::max<LONG>(target.clip.top, static_cast<LONG>(std::floor(std::min(y1, y2) - reach)));
    const LONG bottom = std::min<LONG>(target.clip.bottom, static_cast<LONG>(std::ceil(std::max(y1, y2) + reach)) + 1);
    for (LONG y = top; y < bottom; ++y) {
        for (LONG x = left; x < right; ++x) {
            const REAL rx = static_cast<REAL>(x) - x1;
            const REAL ry = static_cast<REAL>(y) - y1;
            // `along` and `across` project the pixel onto the stroke direction and its
            // perpendicular. For a horizontal line at y=5 with width 2 (half 1), rows 4 (across
            // -1) and 5 (across 0) are drawn, and row 6 (across 1) is not, because the upper bound
            // is exclusive.
            const REAL along = rx * ux + ry * uy;
            const REAL across = ry * ux - rx * uy;
            if (along < -extend || along > length + extend || across < -half || across >= half)
                continue;
            // The pattern position adds the distance already travelled and the dash offset, which
            // is counted in pen widths.
            if (dashOn(pattern, width, travelled + along + pen.dashOffset * width))
                target.blend(x, y, color);
        }
    }
}

void fill(Target& target, REAL x, REAL y, REAL width, REAL height, uint32_t premultiplied)
{
    // Negative sizes are flipped so the rectangle starts at its smaller corner.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    // A pixel is filled when its index lies in [x, x + width). For example, x=1.5 and width=2 give
    // columns 2 and 3, since ceil(1.5)=2 and ceil(3.5)=4 is exclusive.
    const LONG left = std::max<LONG>(target.clip.left, static_cast<LONG>(std::ceil(x)));
    const LONG right = std::min<LONG>(target.clip.right, static_cast<LONG>(std::ceil(x + width)));
    const LONG top = std::max<LONG>(target.clip.top, static_cast<LONG>(std::ceil(y)));
    const LONG bottom = std::min<LONG>(target.clip.bottom, static_cast<LONG>(std::ceil(y + height)));
    for (LONG row = top; row < bottom; ++row)
        for (LONG column = left; column < right; ++column)
            target.blend(column, row, premultiplied);
}

// The source rectangle of the picture scaled into the destination, each destination pixel
// taking the nearest source pixel; a negative destination size mirrors.
void drawPicture(Target& target, const Snapshot& picture, INT dstx, INT dsty, INT dstwidth, INT dstheight, INT srcx,
                 INT srcy, INT srcwidth, INT srcheight)
{
    // Nothing is drawn here, yet drawImage still answers Ok.
    if (dstwidth == 0 || dstheight == 0 || srcwidth <= 0 || srcheight <= 0)
        return;
    const int64_t left = std::min<int64_t>(dstx, int64_t{dstx} + dstwidth);
    const int64_t right = std::max<int64_t>(dstx, int64_t{dstx} + dstwidth);
    const int64_t top = std::min<int64_t>(dsty, int64_t{dsty} + dstheight);
    const int64_t bottom = std::max<int64_t>(dsty, int64_t{dsty} + dstheight);
    for (int64_t y = std::max<int64_t>(top, target.clip.top); y < std::min<int64_t>(bottom, target.clip.bottom); ++y) {
        // A negative size mirrors the image. With dsty=10 and dstheight=-4, rows 6..9 are covered,
        // and row 9 takes fromTop 0, the top source row.
        const int64_t fromTop = dstheight > 0 ? y - dsty : dsty - 1 - y;
        // The division truncates. Two source rows over four destination rows map as 0, 0, 1, 1.
        const int64_t sourceY = srcy + fromTop * srcheight / std::abs(int64_t{dstheight});
        // Source pixels outside the picture are skipped, so a source rectangle past its edge
        // leaves those destination pixels as they were.
        if (sourceY < 0 || sourceY >= picture.height)
            continue;
        for (int64_t x = std::max<int64_t>(left, target.clip.left); x < std::min<int64_t>(right, target.clip.right);
             ++x) {
            const int64_t fromLeft = dstwidth > 0 ? x - dstx : dstx - 1 - x;
            const int64_t sourceX = srcx + fromLeft * srcwidth / std::abs(int64_t{dstwidth});
            if (sourceX < 0 || sourceX >= picture.width)
                continue;
            target.blend(static_cast<LONG>(x), static_cast<LONG>(y),
                         picture.pixels[static_cast<size_t>(sourceY) * picture.width + static_cast<size_t>(sourceX)]);
        }
    }
}

GpStatus drawImage(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth, INT dstheight,
                   std::optional<RECT> source)
{
    const std::optional<Snapshot> picture = snapshot(image);
    if (!picture)
        return InvalidParameter;
    // Without a source rectangle, the whole picture is drawn.
    const RECT from = source.value_or(
        RECT{0, 0, static_cast<LONG>(picture->width), static_cast<LONG>(picture->height)});
    const bool drawn = withTarget(graphics, [&](Target& target) {
        drawPicture(target, *picture, dstx, dsty, dstwidth, dstheight, from.left, from.top, from.right - from.left,
                    from.bottom - from.top);
    });
    return drawn ? Ok : InvalidParameter;
}

GpStatus drawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    const std::optional<PenRecord> record = findPen(pen);
    // Negative sizes are rejected here, although fill accepts them.
    if (!record || width < 0 || height < 0)
        return InvalidParameter;
    // The sides in turn, clockwise from the top left, the pattern running on round the
    // corners; each side reaches half the pen past its ends, so that corners are square.
    const REAL extend = std::max(record->width, 1.0f) / 2;
    const bool drawn = withTarget(graphics, [&](Target& target) {
        stroke(target, *record, x, y, x + width, y, extend, 0);
        // The distances run on in pixels. A 10 x 4 rectangle starts its sides at 0, 10, 14 and 24.
        stroke(target, *record, x + width, y, x + width, y + height, extend, width);
        stroke(target, *record, x + width, y + height, x, y + height, extend, width + height);
        stroke(target, *record, x, y + height, x, y, extend, 2 * width + height);
    });
    return drawn ? Ok : InvalidParameter;
}

} // namespace

void Target::blend(LONG x, LONG y, uint32_t premultiplied)
{
    // Only here are pixels checked against the clip. get and set are called only after this check.
    if (!inside(x, y))
        return;
    const uint32_t alpha = channel(premultiplied, 24);
    // An opaque source replaces the pixel outright.
    if (alpha == 255) {
        set(x, y, premultiplied);
        return;
    }
    // A fully transparent source changes nothing.
    if (alpha == 0 && premultiplied == 0)
        return;
    const uint32_t below = get(x, y);
    uint32_t result = 0;
    // Premultiplied source-over, per channel: src + dst*(255-a)/255, rounded and capped at 255.
    // For example, 0x80808080 over 0xFF000000 gives alpha 128+127=255 and red 128, which is
    // 0xFF808080.
    for (int shift : {0, 8, 16, 24})
        result |= std::min<uint32_t>(channel(premultiplied, shift) + (channel(below, shift) * (255 - alpha) + 127) / 255,
                                     255)
                  << shift;
    set(x, y, result);
}

bool withTarget(GpGraphics* graphics, const std::function<void(Target&)>& draw)
{
    // An unknown graphics answers false, and every caller turns that into InvalidParameter.
    const std::optional<Surface> surface = surfaces().find(graphics);
    if (!surface)
        return false;
    if (surface->image) {
        // withPicture and withCanvas each answer false when the image or device context is not one
        // they know, so a stale surface also fails.
        return withPicture(surface->image, [&](Picture& picture) {
            PictureTarget target(picture);
            draw(target);
        });
    }
    return win32::gdi::withCanvas(surface->dc, [&](const win32::gdi::Canvas& canvas) {
        CanvasTarget target(canvas);
        draw(target);
    });
}

namespace DllExports {

GpStatus WINAPI GdipCreateFromHDC(HDC dc, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    // Creating a graphics needs an open GDI+ session.
    if (!sessionOpen())
        return GdiplusNotInitialized;
    if (!win32::gdi::deviceContext(dc))
        return OutOfMemory; // what GDI+ answers for a handle that is no device context
    *graphics = surfaces().add(Surface{dc, nullptr});
    return Ok;
}

GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics)
{
    if (!graphics || !image)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    // The empty callback only checks that withPicture accepts the image.
    if (!withPicture(image, [](Picture&) {}))
        return InvalidParameter;
    *graphics = surfaces().add(Surface{nullptr, image});
    return Ok;
}

GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics)
{
    // Only the graphics record is removed; its device context or image is left alone.
    return surfaces().remove(graphics) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color)
{
    const uint32_t pixel = premultiply(color);
    const bool cleared = withTarget(graphics, [&](Target& target) {
        // Clearing writes with set, not blend, so a transparent colour really clears the pixels
        // inside the clip.
        for (LONG y = target.clip.top; y < target.clip.bottom; ++y)
            for (LONG x = target.clip.left; x < target.clip.right; ++x)
                target.set(x, y, pixel);
    });
    return cleared ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height)
{
    const std::optional<SolidBrush> paint = findBrush(brush);
    if (!paint)
        return InvalidParameter;
    const uint32_t color = premultiply(paint->color);
    // fill accepts negative sizes and flips them.
    return withTarget(graphics, [&](Target& target) { fill(target, x, y, width, height, color); }) ? Ok
                                                                                                    : InvalidParameter;
}

GpStatus WINAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height)
{
    return GdipFillRectangle(graphics, brush, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                             static_cast<REAL>(height));
}

GpStatus WINAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    const std::optional<PenRecord> record = findPen(pen);
    if (!record)
        return InvalidParameter;
    // An extension of 0 ends the line flat at exactly its endpoints.
    const bool drawn = withTarget(graphics, [&](Target& target) { stroke(target, *record, x1, y1, x2, y2, 0, 0); });
    return drawn ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2)
{
    return GdipDrawLine(graphics, pen, static_cast<REAL>(x1), static_cast<REAL>(y1), static_cast<REAL>(x2),
                        static_cast<REAL>(y2));
}

GpStatus WINAPI GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height)
{
    return drawRectangle(graphics, pen, x, y, width, height);
}

GpStatus WINAPI GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height)
{
    return drawRectangle(graphics, pen, static_cast<REAL>(x), static_cast<REAL>(y), static_cast<REAL>(width),
                         static_cast<REAL>(height));
}

GpStatus WINAPI GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height)
{
    // Negative sizes are refused here, while GdipDrawImageRectRectI passes them on to mirror the
    // image.
    if (width < 0 || height < 0)
        return InvalidParameter;
    return drawImage(graphics, image, x, y, width, height, std::nullopt);
}

GpStatus WINAPI GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y)
{
    UINT width = 0, height = 0;
    // The image is drawn at its own size, queried first.
    if (GdipGetImageWidth(image, &width) != Ok || GdipGetImageHeight(image, &height) != Ok)
        return InvalidParameter;
    return drawImage(graphics, image, x, y, static_cast<INT>(width), static_cast<INT>(height), std::nullopt);
}

GpStatus WINAPI GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                       INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                       GpUnit srcUnit, const GpImageAttributes*, DrawImageAbort, VOID*)
{
    // Only pixel units are taken for the source rectangle.
    if (srcUnit != UnitPixel)
        return NotImplemented;
    // A non-positive source width or height draws nothing and still answers Ok.
    return drawImage(graphics, image, dstx, dsty, dstwidth, dstheight,
                     RECT{srcx, srcy, srcx + srcwidth, srcy + srcheight});
}

} // namespace DllExports
} // namespace Gdiplus
