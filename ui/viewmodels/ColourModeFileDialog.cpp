#include "ColourModeFileDialog.h"

#include <windows.h>

#include <commdlg.h>

#include <algorithm>
#include <vector>

namespace VMK {
namespace {

// The file types as the dialogs have always listed them: "|" separates the entries and "||"
// ends the list, each becoming the terminating zero the dialog reads.
constexpr wchar_t kFilterText[] = L"Tavo XML (*.txml) | *.txml||";
constexpr wchar_t kDefaultExtension[] = L"*.txml";

std::wstring dialogFilter()
{
    std::wstring filter = kFilterText;
    std::replace(filter.begin(), filter.end(), L'|', L'\0');
    return filter;
}

std::optional<std::wstring> askPath(bool save, const std::wstring& initialName, DWORD flags)
{
    const std::wstring filter = dialogFilter();
    // Room for a long path, and for an initial name longer than MAX_PATH.
    std::vector<wchar_t> file(std::max<size_t>(MAX_PATH, initialName.size() + 1), L'\0');
    std::copy(initialName.begin(), initialName.end(), file.begin());

    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = nullptr;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrDefExt = kDefaultExtension;
    dialog.Flags = flags | OFN_EXPLORER;
    const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen)
        return std::nullopt;
    return std::wstring(file.data());
}

} // namespace

std::optional<std::wstring> askColourModeExportPath(const std::wstring& initialName)
{
    return askPath(true, initialName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT);
}

std::optional<std::wstring> askColourModeImportPath()
{
    return askPath(false, std::wstring(), 0);
}

} // namespace VMK
