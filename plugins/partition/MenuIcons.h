#pragma once
// The partition's pictures are files of the installation's image folder.
#include <windows.h>

#include <string>

namespace VMK {

// The machine-wide "AppPath" (the program folder when it is empty), "\ui\common\img\" and the
// file name.
std::wstring ImagePath(const wchar_t* fileName);
// The icon file at its default size; null when it cannot be loaded. The caller destroys it.
HICON LoadMenuIcon(const wchar_t* fileName);

} // namespace VMK
