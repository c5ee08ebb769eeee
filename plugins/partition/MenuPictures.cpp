#include "MenuPictures.h"

#include "MenuIcons.h"
#include "PartitionAccess.h"
#include "WindowClassification.h"

#include <DebugPrint.h>

#include <objbase.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <map>
#include <mutex>
#include <string>

namespace VMK {
namespace {

using namespace Gdiplus;

constexpr ARGB kWhite = 0xFFFFFFFF;
constexpr ARGB kTransparent = 0x00000000;
constexpr INT kWindowIconSize = 16;
// A window that does not answer for its icon within this is drawn with its program's icon.
constexpr UINT kIconTimeoutMs = 50;

// Image file -> its picture, for the life of the plug-in. The tray builds its menu on the main
// thread and the popups are built on the window thread.
struct PictureCache {
    std::mutex lock;
    std::map<std::wstring, HBITMAP> pictures;
};

PictureCache& cache()
{
    static PictureCache pictures;
    return pictures;
}

// The GDI+ picture as a bitmap on the background; the picture is disposed of.
HBITMAP takeAsBitmap(GpBitmap* bitmap, ARGB background)
{
    HBITMAP picture = nullptr;
    if (DllExports::GdipCreateHBITMAPFromBitmap(bitmap, &picture, background) != Ok)
        picture = nullptr;
    DllExports::GdipDisposeImage(bitmap);
    return picture;
}

// The shell's small icon of the window's program; the caller destroys it.
HICON programIcon(HWND window)
{
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    wchar_t image[MAX_PATH] = {};
    if (!processImagePath(processId, image, MAX_PATH))
        return nullptr;
    SHFILEINFOW info{};
    if (SHGetFileInfoW(image, 0, &info, sizeof(info), SHGFI_ICON | SHGFI_SMALLICON) == 0)
        return nullptr;
    return info.hIcon;
}

// The icon drawn stretched into a new 16 x 16 picture.
GpBitmap* drawnIcon(HICON icon)
{
    GpBitmap* canvas = nullptr;
    if (DllExports::GdipCreateBitmapFromScan0(kWindowIconSize, kWindowIconSize, 0, PixelFormat32bppARGB, nullptr,
                                              &canvas) != Ok)
        return nullptr;
    GpBitmap* source = nullptr;
    GpGraphics* graphics = nullptr;
    if (DllExports::GdipCreateBitmapFromHICON(icon, &source) == Ok &&
        DllExports::GdipGetImageGraphicsContext(canvas, &graphics) == Ok)
        DllExports::GdipDrawImageRectI(graphics, source, 0, 0, kWindowIconSize, kWindowIconSize);
    if (graphics != nullptr)
        DllExports::GdipDeleteGraphics(graphics);
    if (source != nullptr)
        DllExports::GdipDisposeImage(source);
    return canvas;
}

// The file's picture from the cache, else made by `make` and remembered. A file that cannot be
// made into one is not remembered: it may be installed later.
template <typename Make>
HBITMAP cachedPicture(const wchar_t* fileName, Make make)
{
    PictureCache& pictures = cache();
    std::lock_guard<std::mutex> guard(pictures.lock);
    const auto known = pictures.pictures.find(fileName);
    if (known != pictures.pictures.end())
        return known->second;
    const HBITMAP picture = make();
    if (picture == nullptr)
        DebugPrint(L"[DPMenu] no picture %s\n", fileName);
    else
        pictures.pictures.emplace(fileName, picture);
    return picture;
}

} // namespace

HBITMAP menuPicture(const wchar_t* fileName)
{
    return cachedPicture(fileName, [fileName]() -> HBITMAP {
        const HICON icon = LoadMenuIcon(fileName);
        if (icon == nullptr)
            return nullptr;
        GpBitmap* bitmap = nullptr;
        const bool converted = DllExports::GdipCreateBitmapFromHICON(icon, &bitmap) == Ok;
        DestroyIcon(icon);
        return converted ? takeAsBitmap(bitmap, kWhite) : nullptr;
    });
}

HBITMAP menuCheckPicture(const wchar_t* fileName)
{
    return cachedPicture(fileName, [fileName]() -> HBITMAP {
        GpBitmap* bitmap = nullptr;
        if (DllExports::GdipCreateBitmapFromFile(ImagePath(fileName).c_str(), &bitmap) != Ok)
            return nullptr;
        return takeAsBitmap(bitmap, kTransparent);
    });
}

bool appendPictureItem(HMENU menu, const wchar_t* fileName, UINT command, UINT flags)
{
    const HBITMAP picture = menuPicture(fileName);
    if (!AppendMenuA(menu, flags | MF_BITMAP, command, reinterpret_cast<LPCSTR>(picture))) {
        DebugPrint(L"[DPMenu] item %u not added: %lu\n", command, GetLastError());
        return false;
    }
    SetMenuItemBitmaps(menu, static_cast<UINT>(GetMenuItemCount(menu) - 1), MF_BYPOSITION, nullptr, nullptr);
    return true;
}

void destroyMenuPictures()
{
    PictureCache& pictures = cache();
    std::lock_guard<std::mutex> guard(pictures.lock);
    for (const auto& [file, picture] : pictures.pictures)
        DeleteObject(picture);
    pictures.pictures.clear();
}

HBITMAP windowListIcon(HWND window)
{
    DWORD_PTR answer = 0;
    HICON icon = nullptr;
    HICON shellIcon = nullptr;
    if (SendMessageTimeoutW(window, WM_GETICON, ICON_SMALL, 0, SMTO_ABORTIFHUNG | SMTO_BLOCK, kIconTimeoutMs,
                            &answer))
        icon = reinterpret_cast<HICON>(answer);
    if (icon == nullptr)
        icon = shellIcon = programIcon(window);
    if (icon == nullptr)
        icon = LoadIconW(nullptr, IDI_APPLICATION);
    GpBitmap* picture = icon != nullptr ? drawnIcon(icon) : nullptr;
    if (shellIcon != nullptr)
        DestroyIcon(shellIcon);
    HBITMAP checkMark = nullptr;
    if (picture != nullptr && DllExports::GdipCreateHBITMAPFromBitmap(picture, &checkMark, kWhite) != Ok)
        checkMark = nullptr;
    addWindowListBitmap(picture, checkMark);
    return checkMark;
}

} // namespace VMK
