#pragma once
// Shell items of this machine: an item id list holds one item, the item's parsing name (a file
// path, or an application's id for an entry of the applications folder).
#include <shobjidl.h>

#include <sim/ShellLinkFile.h>

#include <optional>
#include <string>

namespace win32::shell {

// "shell:AppsFolder\" in front of an application's id.
inline constexpr wchar_t kAppsFolderPrefix[] = L"shell:AppsFolder\\";

// A list allocated with CoTaskMemAlloc (freed by ILFree or CoTaskMemFree).
PIDLIST_ABSOLUTE makeItemIdList(const std::wstring& parsingName);
std::optional<std::wstring> parsingNameOf(PCUIDLIST_RELATIVE list);
// A copy of the text, allocated with CoTaskMemAlloc.
LPWSTR taskMemoryText(const std::wstring& text);

// A shortcut (.lnk) file of the machine's disk. Any other file is told apart by its first bytes
// and read no further. nullopt for no shortcut; `exists`: the path names a file.
std::optional<sim::ShellLinkFile> readShellLinkFile(const std::wstring& path, bool& exists);

// A shortcut object, empty or loaded from a file; one reference, the caller's.
IShellLinkW* createShellLink();
HRESULT loadShellLink(IShellLinkW* link, const std::wstring& path);

// The shell's drag-image service, where the machine has it (REGDB_E_CLASSNOTREG otherwise).
HRESULT createDragImages(REFIID riid, void** object);

} // namespace win32::shell
