// What the hidden window calls for its about command: the splash dialog, run modally.
#include "About.h"

#include "dialog/PageView.h"
#include "maindialog/InstalledPages.h"

#include <DebugPrint.h>
#include <UiServices.h>

#include <exception>

namespace VMK {

void ShowAboutDialog(HWND)
{
    try {
        if (!InstalledPageReadable(L"index_splash.html"))
            return;
        const std::wstring folder = InstalledPageFolder();
        // The splash has no parent: it stands on its own beside the tray.
        About about(CreatePageView(folder), nullptr, folder + L"\\html\\index_splash.html");
        if (!about.create()) {
            DebugPrint(L"[ShowAboutDialog] the splash dialog could not be made\n");
            return;
        }
        if (!AnnouncePageView(*about.view(), PageRole::passing)) {
            DebugPrint(L"[ShowAboutDialog] the splash's page could not be shown\n");
            return;
        }
        about.doModal();
    } catch (const std::exception& error) {
        DebugPrint(L"[ShowAboutDialog] exception: %S\n", error.what());
    }
}

} // namespace VMK
