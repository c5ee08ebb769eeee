// The Linux build's way to show the user interface: the monitor page in a real browser. The
// first request runs the page's dialog modally, as the main dialog runs; every request prints
// the page's address and opens it in the browser MONOVUE_BROWSER names.
#include "MonitorPageDialog.h"
#include "server/PageAnnouncement.h"

#include <DebugPrint.h>
#include <UiServices.h>

namespace VMK {
namespace {

browser::MonitorPageDialog* g_openDialog = nullptr; // main thread only

} // namespace

void ShowTintwellGui(HWND parent)
{
    DebugPrint(L"ShowTintwellGui\n");
    if (g_openDialog) {
        browser::announcePage(g_openDialog->page().entryAddress());
        return;
    }
    browser::MonitorPageDialog dialog(parent, browser::installedPageFolder());
    if (!dialog.create()) {
        DebugPrint(L"[ShowTintwellGui] the page's dialog could not be made\n");
        return;
    }
    const std::string address = dialog.page().entryAddress();
    if (address.empty()) {
        DebugPrint(L"[ShowTintwellGui] the page has no address\n");
        return;
    }
    g_openDialog = &dialog;
    browser::announcePage(address);
    dialog.doModal();
    g_openDialog = nullptr;
}

} // namespace VMK
