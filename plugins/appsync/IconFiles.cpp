/*
 * Writes application icons as PNG files: each picture, from an icon handle or a picture file,
 * becomes a GDI+ bitmap, is handed to the installed PNG encoder and is then disposed of. File
 * paths are built from a folder and a name made into one path component.
 */
#include "IconFiles.h"

#include "PictureSize.h"

#include <PathComponent.h>

// GDI+'s header needs the COM declarations that a lean windows.h leaves out.
#include <objbase.h>
#include <gdiplus.h>

#include <cwchar>
#include <optional>
#include <vector>

namespace VMK {
namespace {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// The installed encoder of that MIME type.
std::optional<CLSID> encoderFor(const wchar_t* mimeType)
{
    // Two steps: the sizes first, then a byte buffer of that size, because the codec list's
    // strings follow the structures in the same block.
    UINT count = 0;
    UINT size = 0;
    if (GdipGetImageEncodersSize(&count, &size) != Ok || count == 0 || size < count * sizeof(ImageCodecInfo))
        return std::nullopt;
    std::vector<BYTE> buffer(size);
    auto* encoders = reinterpret_cast<ImageCodecInfo*>(buffer.data());
    if (GdipGetImageEncoders(count, size, encoders) != Ok)
        return std::nullopt;
    for (UINT i = 0; i < count; ++i) {
        if (encoders[i].MimeType != nullptr && std::wcscmp(encoders[i].MimeType, mimeType) == 0)
            return encoders[i].Clsid;
    }
    return std::nullopt;
}

bool saveAsPng(GpBitmap* bitmap, const std::wstring& path)
{
    const std::optional<CLSID> png = encoderFor(L"image/png");
    return png && GdipSaveImageToFile(bitmap, path.c_str(), &*png, nullptr) == Ok;
}

} // namespace

std::wstring ApplicationIconFolder(IStorage* storage)
{
    std::wstring common;
    if (storage != nullptr)
        storage->getFolder(IStorage::kCommonDataFolder, common);
    // Without a common folder the answer stays empty rather than becoming a bare "\appsync_icons".
    return common.empty() ? std::wstring() : common + L"\\appsync_icons";
}

bool CreateIconFolder(const std::wstring& folder)
{
    // Only the last part of the path is created, and a folder that already exists counts as
    // success.
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

bool SaveIconAsPng(HICON icon, const std::wstring& path)
{
    if (icon == nullptr)
        return false;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromHICON(icon, &bitmap) != Ok)
        return false;
    const bool saved = saveAsPng(bitmap, path);
    // The bitmap is disposed of whether or not the save worked.
    GdipDisposeImage(bitmap);
    return saved;
}

bool SavePictureFileAsPng(const std::wstring& from, const std::wstring& to)
{
    if (!IsIconSizedPicture(from))
        return false;
    GpBitmap* bitmap = nullptr;
    if (GdipCreateBitmapFromFile(from.c_str(), &bitmap) != Ok)
        return false;
    const bool saved = saveAsPng(bitmap, to);
    GdipDisposeImage(bitmap);
    return saved;
}

std::wstring IconFilePath(const std::wstring& folder, const std::wstring& name)
{
    return folder + L"\\" + safePathComponent(name) + L".png";
}

std::wstring BrandIconFilePath(const std::wstring& folder, const std::wstring& displayName, int id)
{
    // For an empty display name and id 7 the file is "<folder>\7.png".
    return IconFilePath(folder, displayName.empty() ? std::to_wstring(id) : displayName);
}

} // namespace VMK
