#pragma once
// How the build shows the main dialog's page: the page view it makes for the dialog, and how
// the user learns where the page is when the view lives outside the dialog's window (a
// browser of its own). Defined by the build that shows pages; the main dialog only uses them.
#include "dialog/IHtmlView.h"

#include <memory>
#include <string>

namespace VMK {

// A view for the pages below `pageFolder` (the installation's "ui" folder).
std::unique_ptr<IHtmlView> CreateMainDialogView(const std::wstring& pageFolder);
// Called once the dialog exists and at every further request for the interface.
void AnnounceMainDialogView(IHtmlView& view);

} // namespace VMK
