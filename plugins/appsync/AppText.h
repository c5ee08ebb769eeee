#pragma once
// Pure text helpers of application identities: file names, folders, the Windows-folder test
// and application user model ids ("Package.Name_publisherid!App").
#include <string>

namespace VMK {

// Every character through the C locale's case mapping.
std::wstring LowerCaseCopy(const std::wstring& text);
// out := lower-cased text after the last "\" or ":" (the whole text without one), at most 499
// characters; true when a separator was found.
bool GetLowerFileName(const std::wstring& text, std::wstring& out);
// out := text before the last "\" or ":"; empty and false without one.
bool GetDirectoryPart(const std::wstring& text, std::wstring& out);
// Both non-empty and neither switched off by "($*)".
bool IsComparable(const std::wstring& a, const std::wstring& b);
// The path begins with "($WinDir)" (any case) or with the system's Windows folder.
bool IsInWindowsFolder(const std::wstring& path);
// package := text before the first "_" (empty without one); publisher := text between that
// "_" and the next "!" (empty without a "!").
void SplitAppUserModelId(const std::wstring& id, std::wstring& package, std::wstring& publisher);
// A dotted package name and a publisher; a package part holding a path ("\" or ":") never is.
bool IsAppUserModelId(const std::wstring& text);
// No "\", and package, publisher and application parts all present.
bool IsFullAppUserModelId(const std::wstring& text);
// Equal ignoring the case of ASCII letters.
bool EqualsIgnoringAsciiCase(const std::wstring& a, const std::wstring& b);

} // namespace VMK
