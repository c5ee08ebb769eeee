#pragma once
// Where the installation's pages are.
#include <string>

namespace VMK {

// The installation's "ui" folder: the machine's "AppPath" value, or the program's own folder
// when that is empty, followed by "\ui".
std::wstring InstalledPageFolder();

} // namespace VMK
