#pragma once
// The windows the dialog opens on the view's thread (Open and Save As dialogs, message boxes),
// for a page view that shows its page in the browser. The relay hears when one is shown on that
// thread and when it goes. Where an Open or Save As dialog has a file-name field (the classic
// dialog's edit, or the Explorer-style dialog's combo box), the page also shows a copy of it
// (title, folder, file name, file type) and the person's answer there is entered through the
// dialog's own controls, as a user does; a dialog with neither among its own controls is
// answered where it stands.
// Win32 only; runs on the thread that made it.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace browser {

class FileDialogRelay {
public:
    using Listener = std::function<void(HWND dialog)>;

    // Watches the calling thread's top-level windows until destroyed: `shown` hears each one
    // shown, `closed` each window hidden or destroyed.
    FileDialogRelay(Listener shown, Listener closed);
    // Whether the window is an Open or Save As dialog the page can show a copy of.
    static bool isFileDialog(HWND window);
    ~FileDialogRelay();
    FileDialogRelay(const FileDialogRelay&) = delete;
    FileDialogRelay& operator=(const FileDialogRelay&) = delete;

    // Title, folder, file name and file type, as the dialog shows them now.
    static std::vector<std::wstring> describe(HWND dialog);
    // Types `name` into the file-name field and presses OK, or presses Cancel without a name.
    static void enter(HWND dialog, const std::optional<std::wstring>& name);

private:
    static void CALLBACK onEvent(HWINEVENTHOOK hook, DWORD event, HWND window, LONG object, LONG child, DWORD thread,
                                 DWORD time);

    Listener m_shown;
    Listener m_closed;
    HWINEVENTHOOK m_hook = nullptr;
};

} // namespace browser
