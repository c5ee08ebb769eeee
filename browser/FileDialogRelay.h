#pragma once
// The program's Open and Save As dialogs, for a page view that shows them in the browser: the
// dialogs are windows of the view's thread, which a person cannot see on the simulated desktop.
// The relay hears when one is shown on that thread and when it goes, reads what the page shows
// of it (title, folder, file name, file type) and enters the person's answer through the
// dialog's own controls, as a user does. Win32 only; runs on the thread that made it.
#include <windows.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace browser {

class FileDialogRelay {
public:
    using Listener = std::function<void(HWND dialog)>;

    // Watches the calling thread's windows until destroyed.
    FileDialogRelay(Listener shown, Listener closed);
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
    static bool isFileDialog(HWND window);

    Listener m_shown;
    Listener m_closed;
    HWINEVENTHOOK m_hook = nullptr;
};

} // namespace browser
