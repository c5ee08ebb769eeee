#pragma once
// The build's page view in the browser tests: the loopback bridge, as the Linux program's; each
// dialog's announcement is kept for the test to open in its browser instead of printed.
#include <windows.h>

#include <string>

namespace test {

// The address the last dialog handed to a browser of its own; empty when none did since the
// last clear.
std::string lastAnnouncedPage();
// How many dialogs handed their page to a browser of its own since the last clear, and the
// machine time of the last hand-off. Each hand-off "file" is a made-up path
// ("C:\HandOff\open-<count>.html"): the test opens the address instead.
int announcedPageCount();
ULONGLONG lastAnnouncedAtMs();
// From now on a hand-off counts as a browser started on it, which must show the page soon,
// or as a browser that could not be started.
void pretendBrowserStarts(bool starts);
// Also gives the pages made from now on the fast clock's grace again (see browserPage), and the
// recording back to the dialogs.
void clearAnnouncedPages();
// The dialogs from now on hand their pages over as the Linux program does (its own opening files,
// named on the standard output, opened in the browser MONOVUE_BROWSER names), unrecorded.
void handPagesOverAsTheLinuxProgram();
// The pages made from now on close their dialogs as the program's own do once gone away, for a
// test whose machine clock does not outrun the browser.
void keepProgramsPageGrace();

} // namespace test
