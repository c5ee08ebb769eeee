// The program shows its dialogs' pages in the system's browser: each dialog's view is a
// loopback bridge, and every request for the interface opens the page's address anew (under a
// fresh key), which brings the dialog forward.
#include "BrowserPage.h"
#include "DialogPageOpening.h"

#include <dialog/PageView.h>

#include <DebugPrint.h>

namespace VMK {

std::unique_ptr<IHtmlView> CreatePageView(const std::wstring& pageFolder)
{
    return std::make_unique<browser::BrowserPage>(pageFolder);
}

void AnnouncePageView(IHtmlView& view)
{
    const std::string address = static_cast<browser::BrowserPage&>(view).entryAddress();
    if (address.empty()) {
        DebugPrint(L"[AnnouncePageView] the page has no address\n");
        return;
    }
    browser::OpenDialogPage(address);
}

} // namespace VMK
