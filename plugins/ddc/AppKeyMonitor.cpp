/*
 * Tells whether a display's VCP 0xC6 reads 131 or 132; a null back end or failed query means no.
 */
#include "AppKeyMonitor.h"

namespace VMK {

bool IsAppKeyMonitor(IDdc* ddc, int display)
{
    if (ddc == nullptr)
        return false;
    int type = 0;
    int maximum = 0;
    int current = 0;
    if (!ddc->queryVcp(display, kAppEnableKeyCode, type, maximum, current))
        return false;
    return current == 131 || current == 132;
}

} // namespace VMK
