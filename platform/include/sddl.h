#pragma once
// Security descriptors written as text (advapi32): "D:" followed by access-control entries such
// as "(A;OICI;0x1301bf;;;BU)" (allow; inherited by files and folders; the rights; the users).
#include <windows.h>

#define SDDL_REVISION_1 1

// Makes the descriptor the text describes; free it with LocalFree. FALSE with
// ERROR_INVALID_PARAMETER for text that is no descriptor, ERROR_UNKNOWN_REVISION for another
// revision. The machine keeps what its files need of it: whether every local user may change
// what is made below a folder created with it (CreateDirectoryW).
BOOL WINAPI ConvertStringSecurityDescriptorToSecurityDescriptorW(LPCWSTR text, DWORD revision,
                                                                 PSECURITY_DESCRIPTOR* descriptor, PULONG size);
