#pragma once
// The Win32 API as the product uses it, implemented by this platform layer over the
// simulated machine. Each area has its own header under win32/.
#include "win32/types.h"
#include "win32/errors.h"
#include "win32/kernel.h"
#include "win32/strings.h"
#include "win32/modules.h"
#include "win32/user.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
