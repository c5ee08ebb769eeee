#pragma once
// How the build shows a dialog's page: the page view it makes for each HTML dialog, and how the
// user learns where the page is when the view lives outside the dialog's window (a browser of
// its own). Defined by the build that shows pages; the dialogs only use them.
#include "IHtmlView.h"

#include <memory>
#include <string>

namespace VMK {

// A view for the pages below `pageFolder` (the installation's "ui" folder).
std::unique_ptr<IHtmlView> CreatePageView(const std::wstring& pageFolder);
// What a dialog's page is to the program's one window for pages.
enum class PageRole {
    main,     // the main dialog, the window's page while it is open
    passing,  // a dialog that ends by itself (the splash)
    question, // a dialog that waits for the person's answer (a message box)
};

// Brings the dialog's page before the person: called once a dialog exists (and, for the main
// dialog, at every further request for it). False when the page could not be shown and the
// person was told so: the dialog then does not go on.
bool AnnouncePageView(IHtmlView& view, PageRole role = PageRole::main);

} // namespace VMK
