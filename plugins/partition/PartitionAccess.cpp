/*
 * Reaches the partition plug-in through the process's product, and keeps a process-wide list of
 * window-list icon bitmaps so they outlive the menus that show them. destroyWindowListBitmaps
 * takes the whole list at once and frees each GDI+ picture and GDI bitmap it holds.
 */
#include "PartitionAccess.h"

#include "IDesktopPartition.h"

#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <LockedList.h>

namespace VMK {

namespace {

struct WindowListBitmap {
    Gdiplus::GpBitmap* picture;
    HBITMAP checkMark; // a menu never deletes its items' bitmaps
};

LockedList<WindowListBitmap>& windowListBitmaps()
{
    // A function-local static built on first use, so adding works before any other setup.
    static LockedList<WindowListBitmap> bitmaps;
    return bitmaps;
}

} // namespace

IDesktopPartition* partitionInterface()
{
    return processPlugin<IDesktopPartition>(kPartitionPluginId);
}

unsigned getPartitionFlags(int monitor)
{
    IDesktopPartition* partition = partitionInterface();
    return partition != nullptr ? partition->getFeatureFlags(monitor) : 0;
}

bool setPartitionLayout(int monitor, int layout)
{
    IDesktopPartition* partition = partitionInterface();
    if (partition == nullptr)
        return false;
    partition->setLayout(monitor, layout);
    return true;
}

void addWindowListBitmap(Gdiplus::GpBitmap* bitmap, HBITMAP checkMark)
{
    // A pair with neither handle is not kept.
    if (bitmap != nullptr || checkMark != nullptr)
        windowListBitmaps().append({bitmap, checkMark});
}

void destroyWindowListBitmaps()
{
    for (const WindowListBitmap& bitmap : windowListBitmaps().takeAll()) {
        if (bitmap.picture != nullptr)
            Gdiplus::DllExports::GdipDisposeImage(bitmap.picture);
        if (bitmap.checkMark != nullptr)
            DeleteObject(bitmap.checkMark);
    }
}

} // namespace VMK
