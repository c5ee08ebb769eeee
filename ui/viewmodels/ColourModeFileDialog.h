#pragma once
// The Save As and Open dialogs of the colour-mode settings files (".txml"). They have no owner
// and are modal on the calling thread; a path is given only when the user pressed OK.
#include <optional>
#include <string>

namespace VMK {

// Save As, starting with `initialName` in the file-name field; asks before overwriting.
std::optional<std::wstring> askColourModeExportPath(const std::wstring& initialName);
// Open, with an empty file-name field.
std::optional<std::wstring> askColourModeImportPath();

} // namespace VMK
