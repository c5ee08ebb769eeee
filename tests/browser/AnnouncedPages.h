#pragma once
// The build's page view in the browser tests: the loopback bridge, as the Linux program's; each
// dialog's announcement is kept for the test to open in its browser instead of printed.
#include <string>

namespace test {

// The address the last dialog announced; empty when none did since the last clear.
std::string lastAnnouncedPage();
void clearAnnouncedPages();

} // namespace test
