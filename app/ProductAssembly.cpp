#include "ProductAssembly.h"

namespace VMK {

ProductFactory programProductFactory()
{
    return ProductFactory{};
}

} // namespace VMK
