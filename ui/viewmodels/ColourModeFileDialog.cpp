#include "ColourModeFileDialog.h"

#include "dialog/FileNameDialog.h"

#include <commdlg.h>

namespace VMK {
namespace {

std::optional<std::wstring> askPath(bool save, const std::wstring& initialName, DWORD flags)
{
    FileNameRequest request;
    request.save = save;
    request.filter = L"Tavo XML (*.txml) | *.txml||";
    request.defaultExtension = L"txml";
    request.initialFolder = userDocumentsFolder();
    request.initialName = initialName;
    request.flags = flags;
    return askFileName(request);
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
