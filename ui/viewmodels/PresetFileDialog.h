#pragma once
// The Save As and Open dialogs of the preset exchange files (".xml"). They have no owner and are
// modal on the calling thread; a path is given only when the user pressed OK.
#include <optional>
#include <string>

namespace VMK {

// Save As, starting with `initialName` in the file-name field; asks before overwriting.
std::optional<std::wstring> askPresetExportPath(const std::wstring& initialName);
// Open, for a file that exists.
std::optional<std::wstring> askPresetImportPath();

} // namespace VMK
