/*
 * Fills OPENFILENAMEW from a FileNameRequest, runs the Open or Save As dialog modally and copies
 * out the chosen path; userDocumentsFolder asks specialFolder for CSIDL_PERSONAL.
 */
#include "FileNameDialog.h"

#include <KnownFolders.h>

#include <commdlg.h>
#include <shlobj.h>

#include <algorithm>
#include <vector>

namespace VMK {

std::optional<std::wstring> askFileName(const FileNameRequest& request)
{
    // Each "|" becomes the terminating zero the dialog reads.
    std::wstring filter = request.filter;
    // "Text|*.txt||" becomes "Text\0*.txt\0\0". The copy keeps the embedded zeros, and c_str
    // points at them.
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    // At least one zero follows the initial name, so the buffer stays terminated however long the
    // name is.
    std::vector<wchar_t> file(std::max(request.nameBufferLength, request.initialName.size() + 1), L'\0');
    std::copy(request.initialName.begin(), request.initialName.end(), file.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = request.owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
    dialog.lpstrTitle = request.title;
    dialog.lpstrDefExt = request.defaultExtension;
    dialog.Flags = request.flags | OFN_EXPLORER;
    // Zero means Cancel or a failure; both answer nullopt.
    const BOOL chosen = request.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return std::nullopt;
    return std::wstring(file.data());
}

std::wstring userDocumentsFolder()
{
    return specialFolder(CSIDL_PERSONAL);
}

} // namespace VMK
