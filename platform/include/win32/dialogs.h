#pragma once
// Dialog windows and their controls: the items of a dialog by control id, and the button
// notification and message the system's buttons use.
#include "win32/types.h"

#define BN_CLICKED 0
#define BM_CLICK 0x00F5

HWND WINAPI GetDlgItem(HWND dialog, int id);
int WINAPI GetDlgCtrlID(HWND window);
BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int size);

#define SetDlgItemText SetDlgItemTextW
#define GetDlgItemText GetDlgItemTextW
