#pragma once
// Tells the user where the program's page is. The address holds a key to the page, and a
// program's command line is readable by every local user, so the browser is handed a file
// instead: readable only by the user, it sends the browser on to the address. The file's
// address is printed on the program's standard output and, when the environment variable
// MONOVUE_BROWSER names a browser (a program, optionally followed by options separated by
// blanks), opened there. A page that browser has not shown within its patience is told there
// too, with the file that shows it, and the dialog waits on for it: the program's message boxes
// show on a desktop nobody sees.
#include <optional>
#include <string>

namespace browser {

// Writes a new opening file for `address` in a folder of the program's own (mode 0700, in
// XDG_RUNTIME_DIR or else the temporary folder; removed when the program ends); its path, or
// nullopt when it cannot be written.
std::optional<std::string> writeOpeningFile(const std::string& address);

void announcePage(const std::string& address);

} // namespace browser
