#pragma once
// Internal: what the machine keeps of a security descriptor made from its text. Its files have
// one owner, the host's user; what a descriptor can change there is whether the other local
// users may write below a folder, which the host gives them with its folder's mode.
#include <windows.h>

namespace win32::security {

// Whether the descriptor lets every local user (Users, Authenticated Users or Everyone) create,
// change and replace the files and folders made below the object it is given to. False for a
// null or foreign descriptor.
bool lettingUsersWrite(PSECURITY_DESCRIPTOR descriptor);

} // namespace win32::security
