#include "ProductAssembly.h"

#include "Product.h"
#include "WinEventHook.h"

namespace VMK {

ProductFactory programProductFactory(ProductBuilders builders)
{
    ProductFactory factory;
    factory.create = [builders = std::move(builders)](IApp* app) -> IProduct* {
        g_product = new Product(app, &WinEventHookProc, builders);
        return g_product;
    };
    factory.forget = [] { g_product = nullptr; };
    return factory;
}

} // namespace VMK
