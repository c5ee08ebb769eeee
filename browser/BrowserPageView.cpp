// The program shows its dialogs' pages in the system's browser: each dialog's view is a
// loopback bridge, shown in the program's one browser window (or a new one when none shows a
// page), handed to the browser the build's way.
#include "BrowserPage.h"
#include "DialogPageOpening.h"

#include <dialog/PageView.h>

namespace VMK {

std::unique_ptr<IHtmlView> CreatePageView(const std::wstring& pageFolder)
{
    return std::make_unique<browser::BrowserPage>(pageFolder);
}

bool AnnouncePageView(IHtmlView& view, PageRole role)
{
    return static_cast<browser::BrowserPage&>(view).present(browser::DialogPageOpening(), role);
}

} // namespace VMK
