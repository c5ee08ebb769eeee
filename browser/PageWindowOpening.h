#pragma once
// Opens a dialog's page for the person at the machine. An installed Chromium-family browser,
// found through the registry's "App Paths", shows it in an application window of its own (its
// "--app=" switch: no tabs, no address bar), as a dialog looks; without one the default browser
// opens the address.
//
// The address holds a single-use entry key (server/RequestCheck.h): the browser spends it on its
// first load, so the address is worth nothing afterwards. Nothing here writes it to the log.
#include <windows.h>

#include <optional>
#include <string>

namespace browser {

// The full path of an installed Chromium-family browser whose program file exists; nullopt
// when there is none.
std::optional<std::wstring> FindAppWindowBrowser();

// Opens `address` ("http://127.0.0.1:<port>/..."); false when neither way could start.
bool OpenPageWindow(const std::string& address);

} // namespace browser
