// What the displays plug-in calls to ask the person about a new display mode: the message box
// over the build's page view, run modally on the calling thread.
#include "HtmlMessageBoxDialog.h"

#include "dialog/PageView.h"
#include "maindialog/InstalledPages.h"

#include <DebugPrint.h>

#include <exception>

namespace VMK {

INT_PTR HtmlMessageBox::DoModal(IHtmlMsgBoxVM& viewModel, const wchar_t* page, const Style& style)
{
    try {
        // No message box of its own: its caller puts the previous display mode back at once,
        // rather than after a box the user may not be able to see in the new mode.
        if (!InstalledPageReadableQuietly(page ? page : L""))
            return -1;
        const std::wstring folder = InstalledPageFolder();
        HtmlMessageBoxDialog dialog(CreatePageView(folder), folder + L"\\html\\" + (page ? page : L""), &viewModel,
                                    style);
        if (!dialog.create()) {
            DebugPrint(L"[HtmlMessageBox] the box could not be made\n");
            return -1;
        }
        if (!AnnouncePageView(*dialog.view(), PageRole::question)) {
            DebugPrint(L"[HtmlMessageBox] the box's page could not be shown\n");
            return -1;
        }
        return dialog.doModal();
    } catch (const std::exception& error) {
        DebugPrint(L"[HtmlMessageBox] exception: %S\n", error.what());
        return -1;
    }
}

} // namespace VMK
