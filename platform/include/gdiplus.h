#pragma once
// GDI+: starting and shutting down a session, and the part of GDI+'s flat API the program
// draws with: bitmaps (PNG, JPEG and BMP files, icons, pixels in memory; saved as PNG or JPEG
// files, made into icons), solid brushes, pens with dash patterns, lines, rectangles, pictures
// and text, into a device context (a memory device context's bitmap, a window's surface) or
// into a bitmap. The names are those of Windows'
// gdiplusflat.h (namespace Gdiplus::DllExports); the C++ wrapper classes of Windows' GDI+
// headers are not provided.
//
// Drawing is not anti-aliased (GDI+'s default). Pixel centres lie on whole coordinates: a
// rectangle filled at (x, y) of size (w, h) covers columns x to x + w - 1; a line covers both
// its end points and, across it, the pen's width centred on it. A dashed pen of width w draws
// dashes of 3w and gaps of w (dots 1w and 1w); the dash offset counts in pen widths, so an
// offset of 5 at width 3 starts the pattern 15 pixels in. Dash caps are drawn flat. Pictures
// are scaled by taking the nearest source pixel. Text uses the machine's font model (see
// win32/drawing.h): cells of the font's pixel height and half of it in width, filled with the
// brush.
#include <windows.h>

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

using GpStatus = Status;

using ARGB = DWORD;
using REAL = float;
using PixelFormat = INT;

#define PixelFormat32bppRGB 0x00022009
#define PixelFormat32bppARGB 0x0026200A
#define PixelFormat32bppPARGB 0x000E200B

enum Unit {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};
using GpUnit = Unit;

enum DashStyle {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};
using GpDashStyle = DashStyle;

enum DashCap {
    DashCapFlat = 0,
    DashCapRound = 2,
    DashCapTriangle = 3,
};
using GpDashCap = DashCap;

enum StringAlignment {
    StringAlignmentNear = 0,
    StringAlignmentCenter = 1,
    StringAlignmentFar = 2,
};

enum FontStyle {
    FontStyleRegular = 0,
    FontStyleBold = 1,
    FontStyleItalic = 2,
    FontStyleBoldItalic = 3,
    FontStyleUnderline = 4,
    FontStyleStrikeout = 8,
};

struct RectF {
    REAL X;
    REAL Y;
    REAL Width;
    REAL Height;
    RectF() : X(0), Y(0), Width(0), Height(0) {}
    RectF(REAL x, REAL y, REAL width, REAL height) : X(x), Y(y), Width(width), Height(height) {}
};
using GpRectF = RectF;

// An installed image encoder or decoder, as GdipGetImageEncoders lists them: the texts and
// signature bytes lie in the same buffer, after the array.
class ImageCodecInfo {
public:
    CLSID Clsid;
    GUID FormatID;
    const WCHAR* CodecName;
    const WCHAR* DllName;
    const WCHAR* FormatDescription;
    const WCHAR* FilenameExtension;
    const WCHAR* MimeType;
    DWORD Flags;
    DWORD Version;
    DWORD SigCount;
    DWORD SigSize;
    const BYTE* SigPattern;
    const BYTE* SigMask;
};

enum ImageCodecFlags {
    ImageCodecFlagsEncoder = 0x00000001,
    ImageCodecFlagsDecoder = 0x00000002,
    ImageCodecFlagsSupportBitmap = 0x00000004,
    ImageCodecFlagsSupportVector = 0x00000008,
    ImageCodecFlagsSeekableEncode = 0x00000010,
    ImageCodecFlagsBlockingDecode = 0x00000020,
    ImageCodecFlagsBuiltin = 0x00010000,
    ImageCodecFlagsSystem = 0x00020000,
    ImageCodecFlagsUser = 0x00040000,
};

struct EncoderParameter {
    GUID Guid;
    ULONG NumberOfValues;
    ULONG Type;
    VOID* Value;
};

struct EncoderParameters {
    UINT Count;
    EncoderParameter Parameter[1];
};

// Handles of GDI+ objects; what they point to is GDI+'s own.
class GpImage {};
class GpBitmap : public GpImage {};
class GpGraphics {};
class GpBrush {};
class GpSolidFill : public GpBrush {};
class GpPen {};
class GpFontFamily {};
class GpFontCollection {};
class GpFont {};
class GpStringFormat {};
class GpImageAttributes {};

using DrawImageAbort = BOOL(CALLBACK*)(VOID* data);

enum DebugEventLevel { DebugEventLevelFatal, DebugEventLevelWarning };
using DebugEventProc = void(WINAPI*)(DebugEventLevel level, CHAR* message);
using NotificationHookProc = Status(WINAPI*)(ULONG_PTR* token);
using NotificationUnhookProc = void(WINAPI*)(ULONG_PTR token);

struct GdiplusStartupInput {
    UINT GdiplusVersion;
    DebugEventProc DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;

    GdiplusStartupInput(DebugEventProc debugEventCallback = nullptr, BOOL suppressBackgroundThread = FALSE,
                        BOOL suppressExternalCodecs = FALSE)
        : GdiplusVersion(1), DebugEventCallback(debugEventCallback),
          SuppressBackgroundThread(suppressBackgroundThread), SuppressExternalCodecs(suppressExternalCodecs)
    {
    }
};

// With SuppressBackgroundThread the caller runs GDI+'s background work itself through the hook.
struct GdiplusStartupOutput {
    NotificationHookProc NotificationHook;
    NotificationUnhookProc NotificationUnhook;
};

Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);

namespace DllExports {

// ---- Bitmaps ----
// Loads a picture file (PNG, JPEG or BMP). Without a GDI+ session: GdiplusNotInitialized. A file
// that cannot be opened or read (also a folder, a FIFO or a device in its place) gives
// InvalidParameter, one that cannot be decoded OutOfMemory (as GDI+ answers both), and so does
// one above 64 MB, read no further, or a picture the memory cannot hold; never an exception.
GpStatus WINAPI GdipCreateBitmapFromFile(const WCHAR* path, GpBitmap** bitmap);
// The same with colour management: the machine's pictures carry no colour profile, so the
// pixels are those of GdipCreateBitmapFromFile.
GpStatus WINAPI GdipCreateBitmapFromFileICM(const WCHAR* path, GpBitmap** bitmap);
// A 32bpp ARGB or PARGB bitmap: over the caller's pixels when scan0 is given (they must
// outlive it), else of its own, all transparent.
GpStatus WINAPI GdipCreateBitmapFromScan0(INT width, INT height, INT stride, PixelFormat format, BYTE* scan0,
                                          GpBitmap** bitmap);
GpStatus WINAPI GdipCreateBitmapFromHICON(HICON icon, GpBitmap** bitmap);
// An icon of the caller's own (DestroyIcon ends it) with the bitmap's pixels.
GpStatus WINAPI GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* icon);
// A GDI bitmap of the picture drawn over the background colour.
GpStatus WINAPI GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* made, ARGB background);
GpStatus WINAPI GdipBitmapGetPixel(GpBitmap* bitmap, INT x, INT y, ARGB* color);
GpStatus WINAPI GdipDisposeImage(GpImage* image);
GpStatus WINAPI GdipGetImageWidth(GpImage* image, UINT* width);
GpStatus WINAPI GdipGetImageHeight(GpImage* image, UINT* height);

// ---- Encoders ----
// The machine's encoders: PNG ("image/png") and JPEG ("image/jpeg"). The size counts the
// array and the texts and signatures it points to.
GpStatus WINAPI GdipGetImageEncodersSize(UINT* numEncoders, UINT* size);
// Fills `encoders` (`size` bytes); both numbers must be those GdipGetImageEncodersSize gave,
// else GenericError.
GpStatus WINAPI GdipGetImageEncoders(UINT numEncoders, UINT size, ImageCodecInfo* encoders);
// Writes the image through the encoder of that class id, replacing the file. The parameters
// are accepted and not used (PNG has none; JPEG is written at quality 75, GDI+'s default). An
// unknown class id gives UnknownImageFormat, a file that cannot be written Win32Error.
GpStatus WINAPI GdipSaveImageToFile(GpImage* image, const WCHAR* path, const CLSID* encoder,
                                    const EncoderParameters* parameters);

// ---- Graphics ----
// Drawing into a device context: a memory device context's selected bitmap, or the surface of
// the window of a GetDC or BeginPaint device context.
GpStatus WINAPI GdipCreateFromHDC(HDC dc, GpGraphics** graphics);
// Drawing into a bitmap.
GpStatus WINAPI GdipGetImageGraphicsContext(GpImage* image, GpGraphics** graphics);
GpStatus WINAPI GdipDeleteGraphics(GpGraphics* graphics);
// Sets every pixel to the colour (no blending).
GpStatus WINAPI GdipGraphicsClear(GpGraphics* graphics, ARGB color);

// ---- Brushes and pens ----
GpStatus WINAPI GdipCreateSolidFill(ARGB color, GpSolidFill** brush);
GpStatus WINAPI GdipDeleteBrush(GpBrush* brush);
GpStatus WINAPI GdipCreatePen1(ARGB color, REAL width, GpUnit unit, GpPen** pen);
GpStatus WINAPI GdipDeletePen(GpPen* pen);
GpStatus WINAPI GdipSetPenDashStyle(GpPen* pen, GpDashStyle style);
GpStatus WINAPI GdipSetPenDashOffset(GpPen* pen, REAL offset);
GpStatus WINAPI GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap);

// ---- Shapes and pictures ----
GpStatus WINAPI GdipFillRectangle(GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width, REAL height);
GpStatus WINAPI GdipFillRectangleI(GpGraphics* graphics, GpBrush* brush, INT x, INT y, INT width, INT height);
GpStatus WINAPI GdipDrawLine(GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
GpStatus WINAPI GdipDrawLineI(GpGraphics* graphics, GpPen* pen, INT x1, INT y1, INT x2, INT y2);
GpStatus WINAPI GdipDrawRectangle(GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width, REAL height);
GpStatus WINAPI GdipDrawRectangleI(GpGraphics* graphics, GpPen* pen, INT x, INT y, INT width, INT height);
// Draws the image scaled into the rectangle, blended over what is there (source over).
GpStatus WINAPI GdipDrawImageRectI(GpGraphics* graphics, GpImage* image, INT x, INT y, INT width, INT height);
// The image at a point, in its own size.
GpStatus WINAPI GdipDrawImageI(GpGraphics* graphics, GpImage* image, INT x, INT y);
// A source rectangle of the image (UnitPixel only) scaled into the destination rectangle.
GpStatus WINAPI GdipDrawImageRectRectI(GpGraphics* graphics, GpImage* image, INT dstx, INT dsty, INT dstwidth,
                                       INT dstheight, INT srcx, INT srcy, INT srcwidth, INT srcheight,
                                       GpUnit srcUnit, const GpImageAttributes* attributes,
                                       DrawImageAbort callback, VOID* callbackData);

// ---- Text ----
// A family the machine has installed (its description's font list); FontFamilyNotFound else.
GpStatus WINAPI GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                             GpFontFamily** family);
GpStatus WINAPI GdipGetGenericFontFamilySansSerif(GpFontFamily** family);
GpStatus WINAPI GdipDeleteFontFamily(GpFontFamily* family);
GpStatus WINAPI GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit, GpFont** font);
GpStatus WINAPI GdipDeleteFont(GpFont* font);
GpStatus WINAPI GdipCreateStringFormat(INT formatAttributes, LANGID language, GpStringFormat** format);
GpStatus WINAPI GdipDeleteStringFormat(GpStringFormat* format);
GpStatus WINAPI GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align);
GpStatus WINAPI GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align);
// Each line ('\n' starts one) aligned in the layout rectangle and clipped to it; a rectangle
// without width and height places the text at its corner.
GpStatus WINAPI GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                               const RectF* layout, const GpStringFormat* format, const GpBrush* brush);

} // namespace DllExports

} // namespace Gdiplus
