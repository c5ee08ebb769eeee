#pragma once
// The shell's special folders and the program's folders below them.
#include <initializer_list>
#include <string>

namespace VMK {

// A shell special folder (CSIDL_...), created when missing; empty when the shell has none.
std::wstring specialFolder(int csidl);
// The folder `base` followed by each of `levels`, every missing level created in turn.
// Creation failures show when the caller uses the folder.
std::wstring folderChain(const std::wstring& base, std::initializer_list<const wchar_t*> levels);
// The same for a folder that every local user of the machine shares (below the common
// application-data folder): the levels made here let every local user create, change and
// replace the files below them, whoever wrote a file first.
std::wstring sharedFolderChain(const std::wstring& base, std::initializer_list<const wchar_t*> levels);

} // namespace VMK
