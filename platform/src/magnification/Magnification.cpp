// The Magnification API's start and end: the machine's magnifier needs no set-up.
#include <magnification.h>

BOOL WINAPI MagInitialize()
{
    return TRUE;
}

BOOL WINAPI MagUninitialize()
{
    return TRUE;
}
