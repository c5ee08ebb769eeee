// What the hidden window calls to show the user interface: the main dialog, run modally on the
// main thread, or the one that is open brought forward.
//
// The dialog opens at once, also at start while the product still looks for the monitors and
// application sync has not started: its page says "Looking for monitors..." and fills in as the
// plug-ins report that they run, so the person sees the interface within a moment of the start
// instead of after the monitors' enumeration.
#include "CTintwellDlg.h"
#include "InstalledPages.h"

#include "dialog/PageView.h"

#include <DebugPrint.h>
#include <UiServices.h>

#include <exception>

namespace VMK {
namespace {

CTintwellDlg* g_openDialog = nullptr; // main thread only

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
            // A page that cannot be shown again leaves nothing for the person to use.
            if (!AnnouncePageView(*g_openDialog->view()))
                PostMessageW(g_openDialog->hwnd(), WM_CLOSE, 0, 0);
            return;
        }
        // Without its page the dialog would show the user only the browser's refusal.
        if (!InstalledPageReadable(L"index.html"))
            return;
        const std::wstring folder = InstalledPageFolder();
        CTintwellDlg dialog(CreatePageView(folder), parent, folder + L"\\html\\index.html");
        if (!dialog.create()) {
            DebugPrint(L"[ShowTintwellGui] the main dialog could not be made\n");
            return;
        }
        OpenDialogScope scope(dialog);
        if (!AnnouncePageView(*dialog.view())) {
            DebugPrint(L"[ShowTintwellGui] the main dialog's page could not be shown\n");
            return;
        }
        dialog.doModal();
    } catch (const std::exception& error) {
        DebugPrint(L"[ShowTintwellGui] exception: %S\n", error.what());
    }
}

} // namespace VMK
