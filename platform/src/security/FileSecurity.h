#pragma once
// Internal to the platform layer: the access lists of the machine's files and folders, given
// when programs make them and read or set by name (aclapi.h).
#include <windows.h>

#include <string>

namespace win32::security {

// Whether a program's security attributes may be given to a new object: none, or a descriptor
// that reads well.
bool acceptable(const SECURITY_ATTRIBUTES* security);
// A file or folder was made at `path` (a full Windows path): it keeps the access list given
// (joined by what its folder hands down, unless the list is protected), or inherits.
void madeObject(const std::wstring& path, bool folder, const SECURITY_ATTRIBUTES* security);
// The object at `path` is gone.
void removedObject(const std::wstring& path);

} // namespace win32::security
