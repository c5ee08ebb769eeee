#pragma once
// The logo a packaged application's manifest names, shown as its icon on the pages.
#include <windows.h>

#include <string>

namespace VMK {

// The manifest's logo path (Package/Properties/Logo) as a search pattern below the manifest
// folder: "/" made "\", "*" before the extension and before the name, so that the scaled
// variants match ("Assets/Logo.png" finds "Assets\Logo.scale-100.png"). Empty for a path that
// would leave the package folder (a ".." part, a drive, a leading "\") and for an empty one.
std::wstring LogoSearchPattern(const std::wstring& logo);

// An icon of the logo of the package behind a record's key (the caller destroys it): the key is
// a program in the package's folder, or "#wwahost.exe#<name>", whose package is looked up by
// that name in the packaged-application folder. Null when the manifest, its logo or the logo
// file is missing, the file's header states more pixels than an icon needs, or the file does
// not load.
HICON FindPackageLogo(const std::wstring& key);

} // namespace VMK
