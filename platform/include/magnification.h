#pragma once
// The Magnification API (Magnification.dll): a program initialises it before it uses the
// magnifier's window classes and releases it when done.
#include <windows.h>

BOOL WINAPI MagInitialize();
BOOL WINAPI MagUninitialize();
