#pragma once
// The build's way of handing a dialog's page to the person's browser: the Windows program
// writes the hand-off file in a folder of the user's local application data that only the user
// may open (HandOffFolder.h) and opens it in an application window (PageWindowOpening.h); the
// Linux program writes it in a folder of its own, names it on its output and opens it in the
// browser MONOVUE_BROWSER names (posix/PageAnnouncement.h). Each build links one.
#include "PageOpening.h"

namespace browser {

PageOpening& DialogPageOpening();

} // namespace browser
