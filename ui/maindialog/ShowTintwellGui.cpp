// What the hidden window calls to show the user interface: the main dialog, run modally on the
// main thread, or the one that is open brought forward.
#include "ApplicationSyncWait.h"
#include "CTintwellDlg.h"
#include "InstalledPages.h"

#include "dialog/PageView.h"

#include <DebugPrint.h>
#include <UiServices.h>

#include <exception>

namespace VMK {
namespace {

CTintwellDlg* g_openDialog = nullptr; // main thread only
bool g_waiting = false;               // a request waits for application sync

// Forgets the open dialog however the modal run ends.
struct OpenDialogScope {
    explicit OpenDialogScope(CTintwellDlg& dialog) { g_openDialog = &dialog; }
    ~OpenDialogScope() { g_openDialog = nullptr; }
};

} // namespace

void ShowTintwellGui(HWND parent)
{
    DebugPrint(L"ShowTintwellGui\n");
    try {
        if (g_openDialog && IsWindow(g_openDialog->hwnd())) {
            g_openDialog->bringForward();
            AnnouncePageView(*g_openDialog->view());
            return;
        }
        // The wait handles messages, among them a further request: that one waits for nothing.
        if (g_waiting)
            return;
        g_waiting = true;
        const bool open = WaitForApplicationSync();
        g_waiting = false;
        if (!open)
            return;
        const std::wstring folder = InstalledPageFolder();
        CTintwellDlg dialog(CreatePageView(folder), parent, folder + L"\\html\\index.html");
        if (!dialog.create()) {
            DebugPrint(L"[ShowTintwellGui] the main dialog could not be made\n");
            return;
        }
        OpenDialogScope scope(dialog);
        AnnouncePageView(*dialog.view());
        dialog.doModal();
    } catch (const std::exception& error) {
        g_waiting = false;
        DebugPrint(L"[ShowTintwellGui] exception: %S\n", error.what());
    }
}

} // namespace VMK
