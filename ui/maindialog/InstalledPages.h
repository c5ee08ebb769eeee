#pragma once
// Where the installation's pages are, and what the user is told when they cannot be read.
#include <string>

namespace VMK {

// The installation's "ui" folder: the machine's "AppPath" value, or the program's own folder
// when that is empty, followed by "\ui".
std::wstring InstalledPageFolder();

// Whether the page `page` (a file name of the "ui\html" folder) can be read. When it cannot, the
// reason is logged and the user is told in a message box that names the folder looked in and
// why that one (the "AppPath" value or the program's own folder): a dialog without its page
// would show the user nothing but the browser's refusal.
bool InstalledPageReadable(const std::wstring& page);
// The same check without the message box, for a dialog that must answer at once (the display
// mode's confirmation, whose mode comes back on that answer); the reason is logged.
bool InstalledPageReadableQuietly(const std::wstring& page);

} // namespace VMK
