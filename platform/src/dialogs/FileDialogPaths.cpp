/*
 * Turns the text of a file dialog's name field into a full path, and splits paths into the parts
 * OPENFILENAME reports. chosenPath joins the typed text to the dialog's folder, normalises it
 * through GetFullPathNameW and appends the default extension. fileNameOffset, extensionOffset and
 * folderOf give the offsets and the folder part that the dialog stores in nFileOffset and
 * nFileExtension and shows as its folder. validFileName, isFolder and isFile are the checks the
 * dialog makes before it accepts a path.
 */
#include "FileDialogPaths.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace win32::dialogs {
namespace {

bool isFullPath(const std::wstring& path)
{
    // Only a drive letter with colon and backslash counts: "C:\a.txt" is full, while the
    // drive-relative "C:a" is not and is joined below the folder.
    const bool drive = path.size() >= 3 && path[1] == L':' && path[2] == L'\\';
    // A leading double backslash, as in a UNC path, also counts as full.
    return drive || path.rfind(L"\\\\", 0) == 0;
}

} // namespace

std::wstring withoutDot(const std::wstring& extension)
{
    // Only one leading dot goes: ".txt" gives "txt", and "..txt" gives ".txt".
    return !extension.empty() && extension.front() == L'.' ? extension.substr(1) : extension;
}

std::wstring chosenPath(const std::wstring& folder, std::wstring typed, const std::wstring& defaultExtension)
{
    // Forward slashes typed by the user count as separators from here on.
    std::replace(typed.begin(), typed.end(), L'/', L'\\');
    if (typed.empty())
        return {};
    std::wstring combined = typed;
    if (!isFullPath(typed)) {
        // With folder "C:\docs", "\a.txt" is rooted on the folder's first two characters, "C:",
        // giving "C:\a.txt"; "a.txt" gives "C:\docs\a.txt", and no second backslash follows a
        // folder such as "C:\".
        const bool rooted = typed.front() == L'\\';
        const std::wstring base = rooted ? folder.substr(0, std::min<size_t>(folder.size(), 2)) : folder;
        combined = base + (rooted || (!base.empty() && base.back() == L'\\') ? L"" : L"\\") + typed;
    }
    std::vector<WCHAR> full(MAX_PATH);
    // When the buffer is too small, GetFullPathNameW answers with the size it needs, terminator
    // included, so the second call gets a buffer that fits; the call also resolves "." and ".."
    // segments.
    DWORD length = GetFullPathNameW(combined.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length >= full.size()) {
        full.resize(length + 1);
        length = GetFullPathNameW(combined.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    }
    // A failure or a second too-small answer gives an empty path, which the dialog takes as no
    // answer and waits for another.
    if (length == 0 || length >= full.size())
        return {};
    std::wstring path(full.data(), length);
    const std::wstring extension = withoutDot(defaultExtension);
    const std::wstring name = path.substr(fileNameOffset(path));
    // The extension is added only when the name has no dot at all: with default "txt", "notes"
    // becomes "notes.txt", while "notes." and "a.b" stay; an empty name gets none.
    if (!name.empty() && !extension.empty() && name.find(L'.') == std::wstring::npos)
        path += L"." + extension;
    return path;
}

size_t fileNameOffset(const std::wstring& path)
{
    // "C:\a\b.txt" gives 5; text with no backslash is all name, offset 0.
    const size_t separator = path.find_last_of(L'\\');
    return separator == std::wstring::npos ? 0 : separator + 1;
}

size_t extensionOffset(const std::wstring& path)
{
    const size_t dot = path.find_last_of(L'.');
    // A dot in a folder does not count: "C:\a.d\b" gives its length, 8; "C:\x\b.txt" gives 7;
    // "C:\x\b." gives 0.
    if (dot == std::wstring::npos || dot < fileNameOffset(path))
        return path.size();
    return dot + 1 == path.size() ? 0 : dot + 1;
}

std::wstring folderOf(const std::wstring& path)
{
    const size_t offset = fileNameOffset(path);
    // A bare name has no folder, so the dialog falls back to the initial or current directory.
    if (offset == 0)
        return {};
    std::wstring folder = path.substr(0, offset - 1);
    // Only a drive root keeps its backslash: "C:\a.txt" gives "C:\", while "C:\x\a.txt" gives
    // "C:\x".
    if (folder.size() == 2 && folder[1] == L':')
        folder += L'\\';
    return folder;
}

bool validFileName(const std::wstring& name)
{
    // Rejects <>:"|? and *, and control characters below space; a name made of a single dot passes
    // these checks.
    return !name.empty() && name.find_first_of(L"<>:\"|?*") == std::wstring::npos &&
           std::none_of(name.begin(), name.end(), [](wchar_t character) { return character < L' '; });
}

bool isFolder(const std::wstring& path)
{
    // A path that does not exist or cannot be queried is neither a folder nor a file.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool isFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

} // namespace win32::dialogs
