/*
 * Casts the global dispatcher to each interface; a null dispatcher gives null.
 */
#include "CurrentProduct.h"

namespace VMK {

IProduct* currentProduct()
{
    return dynamic_cast<IProduct*>(g_dispatcher);
}

IStorage* currentStorage()
{
    return dynamic_cast<IStorage*>(g_dispatcher);
}

} // namespace VMK
