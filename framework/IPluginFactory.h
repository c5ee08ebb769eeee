#pragma once
// Builds one kind of plug-in for the product.

namespace VMK {

class IPlugin;
class IProduct;

class IPluginFactory {
public:
    // Factories are deleted through this interface by the registry that owns them.
    virtual ~IPluginFactory() = default;
    // A new plug-in constructed with `product`, or null when that failed. Owned by the caller.
    virtual IPlugin* create(IProduct* product) = 0;
};

} // namespace VMK
