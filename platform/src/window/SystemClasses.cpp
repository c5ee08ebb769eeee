/*
 * Lets the tooltip family, then the dialog family, claim and register a class name.
 */
#include "SystemClasses.h"

namespace win32::window {

bool registerSystemClass(LPCWSTR name)
{
    if (!name || IS_INTRESOURCE(name))
        return false;
    return registerTooltipClass(name) || registerDialogClass(name);
}

} // namespace win32::window
