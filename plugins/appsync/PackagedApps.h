#pragma once
// Packaged (store) applications behind their windows: a CoreWindow in the frame host's
// "ApplicationFrameWindow", or a top-level CoreWindow.
#include "AppID.h"

#include <vector>

namespace VMK {

// Shell parts that show CoreWindows but are no application the user picks.
const std::vector<AppID>& PackagedWindowIgnoreSet();
bool IsIgnoredPackagedWindow(const AppID& id);

// The identity of a packaged application's window from its process's lower-case image path:
// named by the manifest, else by the window's titles; the window's icon when it answers in time.
AppID MakePackagedAppID(const std::wstring& lowerImagePath, HWND window);
// The packaged application hosted in a frame window; false when the frame holds no CoreWindow
// yet, its process cannot be read, or it is a shell part.
bool IdentifyFrameHostedApp(HWND frame, AppID& out);

} // namespace VMK
