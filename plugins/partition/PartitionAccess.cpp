#include "PartitionAccess.h"

#include "IDesktopPartition.h"

#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <LockedList.h>

namespace VMK {

namespace {

LockedList<Gdiplus::GpBitmap*>& windowListBitmaps()
{
    static LockedList<Gdiplus::GpBitmap*> bitmaps;
    return bitmaps;
}

} // namespace

IDesktopPartition* partitionInterface()
{
    auto* product = dynamic_cast<IProduct*>(g_dispatcher);
    return product != nullptr ? dynamic_cast<IDesktopPartition*>(product->getPlugin(kPartitionPluginId)) : nullptr;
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

void addWindowListBitmap(Gdiplus::GpBitmap* bitmap)
{
    if (bitmap != nullptr)
        windowListBitmaps().append(bitmap);
}

void destroyWindowListBitmaps()
{
    for (Gdiplus::GpBitmap* bitmap : windowListBitmaps().takeAll())
        Gdiplus::DllExports::GdipDisposeImage(bitmap);
}

} // namespace VMK
