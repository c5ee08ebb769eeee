#pragma once
// The running product as the user interface reaches it: the product's job dispatcher is also
// the product, its settings storage and its plug-in registry. Each is null without a product.
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <IStorage.h>

namespace VMK {

IProduct* currentProduct();
IStorage* currentStorage();

// The plug-in `id` cast to the feature interface T; null when either is missing.
template <class T>
T* currentPlugin(int id)
{
    IProduct* product = currentProduct();
    return product ? dynamic_cast<T*>(product->getPlugin(id)) : nullptr;
}

} // namespace VMK
