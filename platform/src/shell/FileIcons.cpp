// SHGetFileInfoW: the icon the shell shows for a file.
#include "modules/Icon.h"
#include "modules/ModuleTable.h"
#include "shell/ShellItems.h"

#include <shellapi.h>

#include <sim/DragAndDrop.h>
#include <sim/Machine.h>
#include <sim/ResourceFile.h>

namespace {

constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 32;
// The system image list, as a handle value: the machine keeps no such list.
constexpr DWORD_PTR kSystemImageList = 0x5150;

// A tile's icon: its colour, square.
HICON tileIcon(const sim::AppTile& tile, int size)
{
    win32::modules::IconImage image;
    image.width = size;
    image.height = size;
    image.pixels.assign(static_cast<size_t>(size) * size, tile.colour);
    image.source = L"tile#" + tile.modelId;
    return win32::modules::addIcon(std::move(image));
}

} // namespace

DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR pathOrList, DWORD, SHFILEINFOW* info, UINT infoSize, UINT flags)
{
    if (!pathOrList || (info && infoSize < sizeof(SHFILEINFOW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const DWORD_PTR success = (flags & SHGFI_SYSICONINDEX) ? kSystemImageList : 1;
    if (!(flags & SHGFI_ICON))
        return success; // only icons are asked for on this machine; nothing else is filled
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *info = SHFILEINFOW{};
    const int size = (flags & SHGFI_SMALLICON) ? kSmallIconSize : kLargeIconSize;
    std::wstring named;
    if (!(flags & SHGFI_PIDL)) {
        named = pathOrList;
    } else {
        const auto name = win32::shell::parsingNameOf(reinterpret_cast<PCUIDLIST_RELATIVE>(pathOrList));
        if (!name) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        if (const auto tile = sim::Machine::current().component<sim::DragAndDrop>().tile(*name)) {
            info->hIcon = tileIcon(*tile, size);
            return info->hIcon ? success : 0;
        }
        named = *name;
    }
    // Only the file's first icon is read, never the rest of a program that may be gigabytes long.
    bool exists = false, valid = false;
    const auto resources = win32::modules::readResources(named, sim::ResourceFile::Keep::FirstIcon, exists, valid);
    if (!exists) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    if (const sim::ResourceFile::Image* first = resources ? resources->firstIcon() : nullptr)
        // The caller owns the icon and destroys it, as on Windows.
        info->hIcon = win32::modules::ownedIcon(*first, named + L"#first", size);
    else
        info->hIcon = static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED));
    return info->hIcon ? success : 0;
}
