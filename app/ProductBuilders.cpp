#include "ProductBuilders.h"

#include <DisplaysManager.h>

namespace VMK {

ProductBuilders productBuilders()
{
    ProductBuilders builders;
    builders.baseDisplays = pluginBuilderOf<DisplaysManager>();
    return builders;
}

} // namespace VMK
