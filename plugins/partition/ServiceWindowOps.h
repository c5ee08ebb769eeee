#pragma once
// Moving and placing other programs' windows through the companion-service client (plug-in
// 13), which reaches windows of elevated programs through the service and makes the plain call
// itself while the service is not there. Without a client (null) only moveWindow acts.
#include <windows.h>

namespace VMK {

class IVMKService;

// Moves without resizing; when the client fails, the plain SetWindowPos is tried.
bool moveWindow(IVMKService* service, HWND window, int x, int y);
bool setWindowRect(IVMKService* service, HWND window, int left, int top, int width, int height, UINT flags);
bool applyPlacement(IVMKService* service, HWND window, const WINDOWPLACEMENT& placement);
bool restoreWindowViaService(IVMKService* service, HWND window);

} // namespace VMK
