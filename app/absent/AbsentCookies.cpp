// The cookie store for tools that run the product without pages (the probe, the benchmarks):
// with no page there is nothing to load or save, and the user's cookie file is left alone.
#include <UiServices.h>

namespace VMK {

bool LoadGlobalCookies()
{
    return false;
}

bool SaveGlobalCookies()
{
    return false;
}

} // namespace VMK
