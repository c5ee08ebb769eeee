#include "ProductBuilders.h"

namespace VMK {

ProductBuilders productBuilders()
{
    return ProductBuilders{};
}

} // namespace VMK
