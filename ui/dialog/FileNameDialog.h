#pragma once
// The common Open and Save As dialogs as the program's dialogs ask for one file: modal on the
// calling thread; a path is given only when the user pressed OK.
#include <windows.h>

#include <optional>
#include <string>

namespace VMK {

struct FileNameRequest {
    bool save = false;                        // Save As, else Open
    HWND owner = nullptr;
    const wchar_t* title = nullptr;           // nullptr: the dialog's own title
    // The file types as the dialogs have always been given them: "|" separates the entries
    // and "||" ends the list.
    const wchar_t* filter = L"";
    const wchar_t* defaultExtension = nullptr;
    std::wstring initialFolder;               // empty: the dialog's own choice
    std::wstring initialName;                 // in the file-name field at start
    size_t nameBufferLength = MAX_PATH;       // grown to hold a longer initial name
    DWORD flags = 0;                          // OFN_EXPLORER is always added
};

std::optional<std::wstring> askFileName(const FileNameRequest& request);
// Where the dialogs of the files a person exports and imports start: the user's Documents,
// which a standard user can write (the program's own folder is not); empty when the shell has none.
std::wstring userDocumentsFolder();

} // namespace VMK
