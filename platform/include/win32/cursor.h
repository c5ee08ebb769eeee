#pragma once
// The mouse pointer's position on the screen.
#include "win32/types.h"

BOOL WINAPI GetCursorPos(LPPOINT point);
BOOL WINAPI SetCursorPos(int x, int y);
