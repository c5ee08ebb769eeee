#include "LayoutSaveNotice.h"

namespace VMK {

std::wstring layoutSaveNotice(DWORD error)
{
    switch (error) {
    case 0:
        return L"";
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return L"The file is in use by another program. The change will be saved when it is free.";
    case ERROR_DISK_FULL:
        return L"The layout could not be saved: the disk is full. The change will be saved when there is room.";
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return L"The layout could not be saved: its file or folder cannot be written. The change will be saved "
               L"when it can be.";
    default:
        return L"The layout could not be saved (error " + std::to_wstring(error) +
               L"). The change will be saved when the file can be written.";
    }
}

} // namespace VMK
