#pragma once
// OLE's start and end on a thread, and the registration of a window's drop target.
#include <windows.h>

#include "objbase.h"
#include "oleidl.h"

#define DRAGDROP_E_NOTREGISTERED ((HRESULT)0x80040100L)
#define DRAGDROP_E_ALREADYREGISTERED ((HRESULT)0x80040101L)
#define DRAGDROP_E_INVALIDHWND ((HRESULT)0x80040102L)

// Starts COM in a single-threaded apartment (S_FALSE when it already runs on the thread).
HRESULT WINAPI OleInitialize(LPVOID pvReserved);
void WINAPI OleUninitialize();
// The target is AddRef'ed while registered. Fails with DRAGDROP_E_INVALIDHWND for a handle of
// no window (or of another process's window) and DRAGDROP_E_ALREADYREGISTERED for a window
// that has a target.
HRESULT WINAPI RegisterDragDrop(HWND hwnd, LPDROPTARGET pDropTarget);
// Releases the target; DRAGDROP_E_NOTREGISTERED when the window has none.
HRESULT WINAPI RevokeDragDrop(HWND hwnd);
