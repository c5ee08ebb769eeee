#pragma once
// The Win32 API as the product uses it, implemented by this platform layer over the
// simulated machine. Each area has its own header under win32/; the headers Windows keeps
// apart from windows.h (shellapi.h, shlobj.h, process.h, dxva2's ...) stand beside this one.
#include "win32/types.h"
#include "win32/errors.h"
#include "win32/kernel.h"
#include "win32/processes.h"
#include "win32/environment.h"
#include "win32/strings.h"
#include "win32/modules.h"
#include "win32/user.h"
#include "win32/menu.h"
#include "win32/cursor.h"
#include "win32/messagebox.h"
#include "win32/dialogs.h"
#include "win32/dpi.h"
#include "win32/recovery.h"
#include "win32/registry.h"
#include "win32/files.h"
#include "win32/pipes.h"
#include "win32/system.h"
#include "win32/memory.h"
#include "win32/display.h"
#include "win32/gdi.h"
#include "win32/drawing.h"
#include "win32/painting.h"
#include "win32/touch.h"
#include "win32/input.h"
#include "win32/placement.h"
#include "win32/overlapped.h"
#include "win32/sessions.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
