// SHGetFileInfoW: the icon the shell shows for a file.
#include "modules/Icon.h"

#include <shellapi.h>

#include <sim/Disk.h>
#include <sim/Machine.h>
#include <sim/ResourceFile.h>

namespace {

constexpr int kSmallIconSize = 16;
constexpr int kLargeIconSize = 32;

} // namespace

DWORD_PTR WINAPI SHGetFileInfoW(LPCWSTR path, DWORD, SHFILEINFOW* info, UINT infoSize, UINT flags)
{
    if (!path || (info && infoSize < sizeof(SHFILEINFOW))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!(flags & SHGFI_ICON))
        return 1; // only icons are asked for on this machine; nothing else is filled
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *info = SHFILEINFOW{};
    const int size = (flags & SHGFI_SMALLICON) ? kSmallIconSize : kLargeIconSize;
    const auto bytes = sim::Machine::current().component<sim::Disk>().readFile(path);
    if (!bytes) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return 0;
    }
    const auto resources = sim::ResourceFile::parse(*bytes);
    if (const sim::ResourceFile::Image* first = resources ? resources->firstIcon() : nullptr)
        // The caller owns the icon and destroys it, as on Windows.
        info->hIcon = win32::modules::ownedIcon(*first, std::wstring(path) + L"#first", size);
    else
        info->hIcon = static_cast<HICON>(LoadImageW(nullptr, IDI_APPLICATION, IMAGE_ICON, size, size, LR_SHARED));
    return info->hIcon ? 1 : 0;
}
