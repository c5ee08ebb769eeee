#pragma once
// How the build hands a dialog's page to the person at the machine: the Windows program opens
// it in an application window (PageWindowOpening.h), the Linux program announces it and opens it
// in the browser MONOVUE_BROWSER names (posix/PageAnnouncement.h). Each build links one.
#include <string>

namespace browser {

void OpenDialogPage(const std::string& address);

} // namespace browser
