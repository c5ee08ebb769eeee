#pragma once
// COM initialisation of a thread.
#include <windows.h>

#include "combaseapi.h"
#include "objidl.h"

enum COINIT {
    COINIT_MULTITHREADED = 0x0,
    COINIT_APARTMENTTHREADED = 0x2,
    COINIT_DISABLE_OLE1DDE = 0x4,
    COINIT_SPEED_OVER_MEMORY = 0x8,
};

#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)

HRESULT WINAPI CoInitialize(LPVOID reserved);
HRESULT WINAPI CoInitializeEx(LPVOID reserved, DWORD coInit);
void WINAPI CoUninitialize();

// The class id registered for a programmatic identifier ("Vendor.Component").
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)
HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid);
