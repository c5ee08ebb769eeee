#pragma once
// Internal to the file dialogs: what the text of the file-name field names.
#include <windows.h>

#include <string>

namespace win32::dialogs {

// The path the user's text names: taken as it is when it is a full path, else below `folder`;
// normalised, with `defaultExtension` added when the file name has no extension. Empty when
// the text names nothing.
std::wstring chosenPath(const std::wstring& folder, std::wstring typed, const std::wstring& defaultExtension);
// A default extension as the dialog adds it: without a leading dot.
std::wstring withoutDot(const std::wstring& extension);
// Where the file name starts in a full path.
size_t fileNameOffset(const std::wstring& path);
// Where the extension starts (after its dot); the path's length without an extension, 0 when
// the name ends with a dot (as OPENFILENAME's nFileExtension).
size_t extensionOffset(const std::wstring& path);
// The folder part of a path, without a final backslash (a drive keeps it: "C:\").
std::wstring folderOf(const std::wstring& path);
// Whether the file name holds only characters a file name may hold.
bool validFileName(const std::wstring& name);
// Whether `path` is an existing folder, or an existing file.
bool isFolder(const std::wstring& path);
bool isFile(const std::wstring& path);

} // namespace win32::dialogs
