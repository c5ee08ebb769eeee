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
// Called once a dialog exists (and, for the main dialog, at every further request for it).
void AnnouncePageView(IHtmlView& view);

} // namespace VMK
