#pragma once
// What application sync asks Windows about a process and a packaged application: the image
// path, the modules, the package's install folder, display name and family.
#include <windows.h>

#include <list>
#include <string>

namespace VMK {

// The full image path (QueryFullProcessImageNameW, else the main module's file name) into a
// buffer of 500 characters.
bool GetProcessImagePath(DWORD processId, wchar_t* buffer);
// The lower-cased full paths of the process's modules (at most 1024); empty when the process
// cannot be read.
void GetProcessModules(DWORD processId, std::list<std::wstring>& modules);
// out := folder of the first module under "\windowsapps\"; unchanged when none.
void GetPackageFolderFromModules(DWORD processId, std::wstring& out);
// The machine's own Program Files folder, where packaged applications are installed: a 32-bit
// program under WOW64 is otherwise shown "Program Files (x86)".
std::wstring GetNativeProgramFilesFolder();
// The lower-cased install folder ("...\windowsapps\<package>") of a lower-case path under the
// packaged-application folder; empty for any other path.
std::wstring GetPackageFolder(const std::wstring& lowerPath);
// The text of the manifest's Package/Properties/<property>; empty when missing or unreadable.
std::wstring GetManifestProperty(const std::wstring& manifestPath, const char* property);
// The manifest's Package/Properties/DisplayName; empty when missing, unreadable or an indirect
// "ms-resource:" string.
std::wstring GetPackageDisplayName(const std::wstring& installFolder);
// out := "<name>_<publisher id>" from "...\WindowsApps\<name>_<version>_<arch>_<resource>__<publisher id>\...";
// unchanged for a path outside that folder or a folder name without "__". Always true.
bool GetPackageFamilyFromPath(const std::wstring& path, std::wstring& out);

} // namespace VMK
