// GDI+ text: font families the machine has installed, fonts, string formats and drawing
// strings in the machine's font model (cells of the font's pixel height and half of it in
// width, filled with the brush).
#include "Drawing.h"
#include "Images.h"
#include "Registry.h"
#include "Sessions.h"

#include <sim/Appearance.h>

#include <cmath>
#include <cwctype>
#include <string>
#include <vector>

namespace Gdiplus {
namespace {

// Keeps font families, fonts and string formats as plain records in three registries whose handles
// are the records' addresses. A family must name one the machine's appearance reports installed,
// and a font copies its family's name and its em size in pixels, so deleting a family leaves fonts
// made from it working. GdipDrawString splits the text into lines, lays out every non-space
// character as a solid cell aligned in the layout rectangle by the format, and blends the brush
// colour into each cell's pixels under a clip narrowed to that rectangle.
struct FamilyRecord {
    std::wstring name;
};
struct FontRecord {
    std::wstring family;
    // The em size in pixels.
    REAL pixels = 0;
    INT style = FontStyleRegular;
};
struct FormatRecord {
    INT flags = 0;
    StringAlignment align = StringAlignmentNear;
    StringAlignment lineAlign = StringAlignmentNear;
};

Registry<GpFontFamily, FamilyRecord>& families()
{
    // Each registry is created on first use and never deleted.
    static auto* instance = new Registry<GpFontFamily, FamilyRecord>;
    return *instance;
}

Registry<GpFont, FontRecord>& fonts()
{
    static auto* instance = new Registry<GpFont, FontRecord>;
    return *instance;
}

Registry<GpStringFormat, FormatRecord>& formats()
{
    static auto* instance = new Registry<GpStringFormat, FormatRecord>;
    return *instance;
}

// Looked up on every call from whichever machine is current at that moment.
sim::Appearance& appearance()
{
    return sim::Machine::current().component<sim::Appearance>();
}

// Any other value cast to StringAlignment is rejected before a format is changed.
bool validAlignment(StringAlignment align)
{
    return align == StringAlignmentNear || align == StringAlignmentCenter || align == StringAlignmentFar;
}

// Where a run of `size` starts in a box at `start` of `extent`: without an extent the box is
// a point the run is aligned on.
REAL aligned(StringAlignment align, REAL start, REAL extent, REAL size)
{
    // Centring a run of 30 in a box at 10 of extent 100 starts it at 10 + 70/2 = 45, and far
    // starts it at 80. With extent 0, centre gives start - 15, so the run is centred on the point.
    switch (align) {
    case StringAlignmentCenter:
        return start + (extent - size) / 2;
    case StringAlignmentFar:
        return start + extent - size;
    default:
        return start;
    }
}

// Always returns at least one line, an empty one for empty text. Each '\n' starts a new line and
// '\r' is dropped, so "a\r\nb" gives "a" and "b", and a trailing newline adds an empty last line.
std::vector<std::wstring> lines(const std::wstring& text)
{
    std::vector<std::wstring> split(1);
    for (wchar_t character : text) {
        if (character == L'\n')
            split.emplace_back();
        else if (character != L'\r')
            split.back().push_back(character);
    }
    return split;
}

} // namespace

namespace DllExports {

// The name is copied, so the caller's string need not outlive the family; every call adds a new
// handle, even for a name already added.
GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection, GpFontFamily** family)
{
    if (!name || !family)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    // Only the system's installed families are known; private collections hold none here.
    if (collection || !appearance().hasFontFamily(name))
        return FontFamilyNotFound;
    *family = families().add(FamilyRecord{name});
    return Ok;
}

// Succeeds whenever a session is open, without asking the appearance whether the generic name is
// installed.
GpStatus WINAPI GdipGetGenericFontFamilySansSerif(GpFontFamily** family)
{
    if (!family)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    *family = families().add(FamilyRecord{sim::Appearance::kGenericSansSerif});
    return Ok;
}

GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* family)
{
    return families().remove(family) ? Ok : InvalidParameter;
}

// !(emSize > 0) rejects NaN as well as zero and negative sizes; style is stored as given,
// unchecked.
GpStatus WINAPI GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit, GpFont** font)
{
    if (!font)
        return InvalidParameter;
    const std::optional<FamilyRecord> from = families().find(family);
    // GDI+ has no font measured in the device's own units.
    if (!from || !(emSize > 0) || unit == UnitDisplay || unit < UnitWorld || unit > UnitMillimeter)
        return InvalidParameter;
    *font = fonts().add(FontRecord{from->name, toPixels(emSize, unit), style});
    return Ok;
}

GpStatus WINAPI GdipDeleteFont(GpFont* font)
{
    return fonts().remove(font) ? Ok : InvalidParameter;
}

// The language argument is ignored; both alignments start as Near.
GpStatus WINAPI GdipCreateStringFormat(INT formatAttributes, LANGID, GpStringFormat** format)
{
    if (!format)
        return InvalidParameter;
    if (!sessionOpen())
        return GdiplusNotInitialized;
    *format = formats().add(FormatRecord{formatAttributes, StringAlignmentNear, StringAlignmentNear});
    return Ok;
}

GpStatus WINAPI GdipDeleteStringFormat(GpStringFormat* format)
{
    return formats().remove(format) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align)
{
    if (!validAlignment(align))
        return InvalidParameter;
    return formats().change(format, [&](FormatRecord& record) { record.align = align; }) ? Ok : InvalidParameter;
}

GpStatus WINAPI GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align)
{
    if (!validAlignment(align))
        return InvalidParameter;
    return formats().change(format, [&](FormatRecord& record) { record.lineAlign = align; }) ? Ok : InvalidParameter;
}

// A null argument, an unknown handle or a length below -1 answers InvalidParameter before anything
// is drawn; length -1 reads the text up to its terminating null. With no format, both alignments
// are Near.
GpStatus WINAPI GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                               const RectF* layout, const GpStringFormat* format, const GpBrush* brush)
{
    const std::optional<FontRecord> typeface = fonts().find(font);
    const std::optional<SolidBrush> paint = findBrush(brush);
    if (!text || !layout || !typeface || !paint || length < -1)
        return InvalidParameter;
    FormatRecord arrangement;
    if (format) {
        const auto found = formats().find(format);
        if (!found)
            return InvalidParameter;
        arrangement = *found;
    }
    const std::wstring whole = length == -1 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(length));
    const std::vector<std::wstring> rows = lines(whole);
    // A cell is the em size in pixels, rounded and at least 1, and half of that, rounded up, wide:
    // a 13-pixel font gives 13 x 7 cells.
    const LONG cellHeight = std::max(1L, std::lround(typeface->pixels));
    const LONG cellWidth = (cellHeight + 1) / 2;
    const uint32_t color = premultiply(paint->color);
    // Lines stack with no spacing, so three lines of a 13-pixel font are 39 tall; centred in a box
    // 100 high at Y 0 they start at 30.5, drawn from row 31.
    const REAL textHeight = static_cast<REAL>(cellHeight * static_cast<LONG>(rows.size()));
    const REAL top = aligned(arrangement.lineAlign, layout->Y, layout->Height, textHeight);
    const bool drawn = withTarget(const_cast<GpGraphics*>(graphics), [&](Target& target) {
        // Text stays inside a layout rectangle that has a size.
        const RECT saved = target.clip;
        // Only a positive dimension narrows the clip, and only inward; edges round up, so a box at
        // X 10.2 of width 5 clips left to 11 and right to 16.
        if (layout->Width > 0) {
            target.clip.left = std::max<LONG>(target.clip.left, std::lround(std::ceil(layout->X)));
            target.clip.right = std::min<LONG>(target.clip.right, std::lround(std::ceil(layout->X + layout->Width)));
        }
        if (layout->Height > 0) {
            target.clip.top = std::max<LONG>(target.clip.top, std::lround(std::ceil(layout->Y)));
            target.clip.bottom =
                std::min<LONG>(target.clip.bottom, std::lround(std::ceil(layout->Y + layout->Height)));
        }
        for (size_t row = 0; row < rows.size(); ++row) {
            const REAL rowWidth = static_cast<REAL>(cellWidth * static_cast<LONG>(rows[row].size()));
            const LONG x = std::lround(aligned(arrangement.align, layout->X, layout->Width, rowWidth));
            const LONG y = std::lround(top) + cellHeight * static_cast<LONG>(row);
            for (size_t i = 0; i < rows[row].size(); ++i) {
                // Whitespace keeps its cell's width but draws nothing, so later characters on the
                // line still move right.
                if (std::iswspace(static_cast<wint_t>(rows[row][i])))
                    continue;
                const LONG left = x + cellWidth * static_cast<LONG>(i);
                for (LONG py = y; py < y + cellHeight; ++py)
                    for (LONG px = left; px < left + cellWidth; ++px)
                        target.blend(px, py, color);
            }
        }
        // Restored so the narrowed clip does not outlast this call.
        target.clip = saved;
    });
    // A graphics handle withTarget does not know answers InvalidParameter.
    return drawn ? Ok : InvalidParameter;
}

} // namespace DllExports
} // namespace Gdiplus
