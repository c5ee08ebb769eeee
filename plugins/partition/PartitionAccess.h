#pragma once
// The desktop partition reached through the process's product, for code that holds no
// interface of it. Without a product or plug-in every helper answers false, 0 or null and
// changes nothing.
#include <windows.h>
#include <objbase.h>
#include <gdiplus.h>

#include <IExecute.h>
#include <IProduct.h>

namespace VMK {

class IDesktopPartition;

// The process's product's plug-in `id` as `Interface`, or null.
template <class Interface>
Interface* processPlugin(int id)
{
    auto* product = dynamic_cast<IProduct*>(g_dispatcher);
    return product != nullptr ? dynamic_cast<Interface*>(product->getPlugin(id)) : nullptr;
}

// Plug-in 1's interface, or null.
IDesktopPartition* partitionInterface();
// Plug-in 1's feature flags for the monitor; 0 without it.
unsigned getPartitionFlags(int monitor);
// Plug-in 1's setLayout; true when there was a partition to take it.
bool setPartitionLayout(int monitor, int layout);

// The icon bitmaps of the partition menus' window list (the GDI+ picture and the check-mark
// bitmap made from it), kept until the list is built again or the partition shuts down (any
// thread).
void addWindowListBitmap(Gdiplus::GpBitmap* bitmap, HBITMAP checkMark);
// Disposes of every one of them and empties the list.
void destroyWindowListBitmaps();

} // namespace VMK
