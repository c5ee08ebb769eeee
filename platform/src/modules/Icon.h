#pragma once
// Icons and cursors: the image behind an HICON/HCURSOR, for the parts that show them (the
// notification area, window classes).
#include <windows.h>

#include <sim/ResourceFile.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win32::modules {

struct IconImage {
    int width = 0;
    int height = 0;
    int hotspotX = 0; // cursors
    int hotspotY = 0;
    bool cursor = false;
    std::vector<uint32_t> pixels; // 0xAARRGGBB, rows from the top
    // Where it came from: "C:\...\resource-de.dll#101", or "system#32512" for the system's own.
    std::wstring source;
};

// A system-owned icon handle for an image (DestroyIcon leaves it), scaled to `size` pixels
// square (0: as it is): the same source and size give the same handle for the life of the
// process.
HICON sharedIcon(const sim::ResourceFile::Image& image, const std::wstring& source, int size = 0);

// An icon handle of the caller's own for an image (DestroyIcon ends it), scaled as above: what
// SHGetFileInfoW hands out.
HICON ownedIcon(const sim::ResourceFile::Image& image, const std::wstring& source, int size = 0);

// Icons and cursors that exist (the system's shared ones included), for GetGuiResources.
size_t iconCount();

// An icon handle the caller owns (DestroyIcon ends it).
HICON addIcon(IconImage image);

// An icon of the caller's own from an .ico file: the entry nearest the size asked for (or the
// default icon size), scaled to it. Null with ERROR_FILE_NOT_FOUND for a missing file and
// ERROR_INVALID_DATA for one that is no icon file or is damaged.
HICON iconFromFile(const std::wstring& path, int width, int height, bool defaultSize);

// The image of an icon or cursor handle; null for any other handle.
std::shared_ptr<const IconImage> iconImage(HICON icon);

} // namespace win32::modules
