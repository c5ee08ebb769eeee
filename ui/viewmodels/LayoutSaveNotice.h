#pragma once
// What the partition page tells of a custom layout that its file has not taken yet, by the
// reason the file gave.
#include <windows.h>

#include <string>

namespace VMK {

// The notice for the system error that keeps the layout out of its file; empty for 0 (nothing
// waits).
std::wstring layoutSaveNotice(DWORD error);

} // namespace VMK
