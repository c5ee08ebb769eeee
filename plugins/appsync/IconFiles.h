#pragma once
// Icon files for the pages: pictures written as PNG through GDI+ (started by the application
// core). Every failure (no picture, no PNG encoder, a file that cannot be written) answers false
// and writes nothing else.
#include <IStorage.h>

#include <windows.h>

#include <string>

namespace VMK {

// "<common data folder>\appsync_icons", where the icons of the applications are kept and the
// pages find them; empty without storage or without that folder.
std::wstring ApplicationIconFolder(IStorage* storage);
// The folder exists: created when missing (the user may have removed it since the last export).
bool CreateIconFolder(const std::wstring& folder);
// The icon's picture as a PNG file; false for a null icon.
bool SaveIconAsPng(HICON icon, const std::wstring& path);
// A picture file read and written again as PNG under another name; false, without decoding it,
// for a file whose header states more pixels than an icon needs.
bool SavePictureFileAsPng(const std::wstring& from, const std::wstring& to);
// "<folder>\<name>.png", the name made one path component: names come from window titles,
// version resources, manifests and dropped files, and must not leave the folder.
std::wstring IconFilePath(const std::wstring& folder, const std::wstring& name);
// The brand's icon of a record: named by its display name, or by its id when it has none, so that
// records without a name do not share one file.
std::wstring BrandIconFilePath(const std::wstring& folder, const std::wstring& displayName, int id);

} // namespace VMK
