#pragma once
// Opens a dialog's hand-off file for the person at the machine. An installed Chromium-family
// browser, found through the registry's "App Paths", shows it in an application window of its
// own (its "--app=" switch: no tabs, no address bar), as a dialog looks; without one the
// program the system opens such files with (the default browser) opens it.
//
// Only the file's address reaches the browser's command line, which every local user can read;
// the page's address, with its key, stays in the file (HandOffFolder.h).
#include <windows.h>

#include <optional>
#include <string>

namespace browser {

// The full path of an installed Chromium-family browser whose program file exists; nullopt
// when there is none.
std::optional<std::wstring> FindAppWindowBrowser();

// "file:///C:/Users/..." for a full Windows path, every character but letters, digits and
// "-._~/:" percent-encoded as UTF-8: a single word on a command line.
std::wstring FileAddress(const std::wstring& path);

// Opens the hand-off file at `handOff` (a full path); false when neither way could start.
bool OpenPageWindow(const std::wstring& handOff);

} // namespace browser
