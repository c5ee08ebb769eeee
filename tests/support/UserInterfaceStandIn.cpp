// The user interface's cookie store, as far as a product under test touches it: the product
// loads and saves it on its worker. Test areas without a user interface link this one; an area
// that defines its own (to record the calls) keeps this file out of its executable, since the
// linker takes it from the support library only for what is still undefined.
#include <UiServices.h>

bool VMK::LoadGlobalCookies()
{
    return true;
}

bool VMK::SaveGlobalCookies()
{
    return true;
}
