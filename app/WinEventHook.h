#pragma once
// The callback of the product's WinEvent hooks: window events of the other processes, handed
// to the application object on the main thread.
#include <windows.h>

namespace VMK {

void CALLBACK WinEventHookProc(HWINEVENTHOOK hook, DWORD event, HWND window, LONG objectId, LONG childId,
                               DWORD eventThread, DWORD eventTime);

} // namespace VMK
