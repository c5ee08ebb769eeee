// The Windows program opens a dialog's page in an application window of the system's browser.
#include "DialogPageOpening.h"
#include "PageWindowOpening.h"

namespace browser {

void OpenDialogPage(const std::string& address)
{
    OpenPageWindow(address);
}

} // namespace browser
