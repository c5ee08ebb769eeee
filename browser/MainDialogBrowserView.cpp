// The Linux build shows the main dialog's page in a real browser: the dialog's view is the
// loopback bridge, and every request for the interface prints the page's address and opens it
// in the browser MONOVUE_BROWSER names.
#include "BrowserPage.h"
#include "posix/PageAnnouncement.h"

#include <maindialog/MainDialogView.h>

#include <DebugPrint.h>

namespace VMK {

std::unique_ptr<IHtmlView> CreateMainDialogView(const std::wstring& pageFolder)
{
    return std::make_unique<browser::BrowserPage>(pageFolder);
}

void AnnounceMainDialogView(IHtmlView& view)
{
    const std::string address = static_cast<browser::BrowserPage&>(view).entryAddress();
    if (address.empty()) {
        DebugPrint(L"[ShowTintwellGui] the page has no address\n");
        return;
    }
    browser::announcePage(address);
}

} // namespace VMK
