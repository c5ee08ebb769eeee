#pragma once
// Tells the user where the program's page is: prints its address on the program's standard
// output and, when the environment variable MONOVUE_BROWSER names a browser (a program,
// optionally followed by options separated by blanks), opens it there.
#include <string>

namespace browser {

void announcePage(const std::string& address);

} // namespace browser
