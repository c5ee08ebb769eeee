// The user interface's cookie store, as far as the product under test touches it: the product
// loads and saves it on its worker; these tests have no user interface.
#include <UiServices.h>

bool VMK::LoadGlobalCookies()
{
    return true;
}

bool VMK::SaveGlobalCookies()
{
    return true;
}
