#include "PresetFileDialog.h"

#include "dialog/FileNameDialog.h"

#include <commdlg.h>

namespace VMK {
namespace {

std::optional<std::wstring> askPresetPath(bool save, const std::wstring& initialName, DWORD flags)
{
    FileNameRequest request;
    request.save = save;
    request.filter = L"Monovue presets (*.xml) | *.xml||";
    // Without the dot or a wildcard: the dialog appends exactly this to a name typed bare.
    request.defaultExtension = L"xml";
    request.initialFolder = userDocumentsFolder();
    request.initialName = initialName;
    request.flags = flags;
    return askFileName(request);
}

} // namespace

std::optional<std::wstring> askPresetExportPath(const std::wstring& initialName)
{
    return askPresetPath(true, initialName, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST);
}

std::optional<std::wstring> askPresetImportPath()
{
    return askPresetPath(false, std::wstring(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST);
}

} // namespace VMK
