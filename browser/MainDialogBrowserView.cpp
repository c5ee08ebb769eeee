// The program shows the main dialog's page in the system's browser: the dialog's view is the
// loopback bridge, and every request for the interface opens the page's address anew (under a
// fresh key), which brings the dialog forward.
#include "BrowserPage.h"
#include "DialogPageOpening.h"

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
    browser::OpenDialogPage(address);
}

} // namespace VMK
