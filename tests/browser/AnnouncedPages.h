#pragma once
// The build's page view in the browser tests: the loopback bridge, as the Linux program's; each
// dialog's announcement is kept for the test to open in its browser instead of printed.
#include <string>

namespace test {

// The address the last dialog announced; empty when none did since the last clear.
std::string lastAnnouncedPage();
// Also gives the pages made from now on the fast clock's grace again (see browserPage).
void clearAnnouncedPages();
// The pages made from now on close their dialogs as the program's own do once gone away, for a
// test whose machine clock does not outrun the browser.
void keepProgramsPageGrace();

} // namespace test
