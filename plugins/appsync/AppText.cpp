/*
 * Text rules for recognising applications: file names and folders split at the last backslash or
 * colon, a test for paths under the Windows folder, and the parsing and checks of application user
 * model ids, both of which build on SplitAppUserModelId.
 */
#include "AppText.h"

#include <windows.h>

#include <cwctype>
#include <mutex>

namespace VMK {
namespace {

constexpr size_t kFileNameLimit = 499;
const wchar_t kSeparators[] = L"\\:";
const wchar_t kWildcard[] = L"($*)";

// Folds only A to Z, so comparisons made through it stay case-sensitive for non-ASCII letters.
wchar_t asciiLower(wchar_t c)
{
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// The system's Windows folder, lower-cased, looked up once for the life of the process.
const std::wstring& lowerWindowsFolder()
{
    // Filled on the first call, which the language makes thread-safe; a failed lookup or a folder
    // too long for the buffer leaves it empty, so only the token test can succeed.
    static const std::wstring folder = [] {
        WCHAR buffer[MAX_PATH] = {};
        const UINT length = GetWindowsDirectoryW(buffer, MAX_PATH);
        return length > 0 && length < MAX_PATH ? LowerCaseCopy(buffer) : std::wstring();
    }();
    return folder;
}

} // namespace

std::wstring LowerCaseCopy(const std::wstring& text)
{
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    return lower;
}

bool GetLowerFileName(const std::wstring& text, std::wstring& out)
{
    // Example: "C:\Games\App.EXE" gives "app.exe" and true; "notepad.exe" gives itself and false.
    const size_t separator = text.find_last_of(kSeparators);
    const bool found = separator != std::wstring::npos;
    out = LowerCaseCopy(found ? text.substr(separator + 1) : text);
    if (out.size() > kFileNameLimit)
        out.resize(kFileNameLimit);
    return found;
}

bool GetDirectoryPart(const std::wstring& text, std::wstring& out)
{
    const size_t separator = text.find_last_of(kSeparators);
    if (separator == std::wstring::npos) {
        out.clear();
        return false;
    }
    // Example: "C:\Games\App.exe" gives "C:\Games"; "C:app.exe" splits at the colon and gives "C".
    out = text.substr(0, separator);
    return true;
}

bool IsComparable(const std::wstring& a, const std::wstring& b)
{
    return !a.empty() && !b.empty() && a.find(kWildcard) == std::wstring::npos &&
           b.find(kWildcard) == std::wstring::npos;
}

bool IsInWindowsFolder(const std::wstring& path)
{
    const std::wstring lower = LowerCaseCopy(path);
    if (lower.rfind(L"($windir)", 0) == 0)
        return true;
    const std::wstring& windows = lowerWindowsFolder();
    return !windows.empty() && path.rfind(windows, 0) == 0;
}

void SplitAppUserModelId(const std::wstring& id, std::wstring& package, std::wstring& publisher)
{
    package.clear();
    // Both are cleared first, so both stay empty when no underscore is found.
    publisher.clear();
    const size_t underscore = id.find(L'_');
    if (underscore == std::wstring::npos)
        return;
    package = id.substr(0, underscore);
    // Example: "Pkg.Name_pub!App" gives package "Pkg.Name" and publisher "pub"; "Pkg.Name_pub"
    // gives no publisher.
    const size_t bang = id.find(L'!', underscore + 1);
    if (bang != std::wstring::npos)
        publisher = id.substr(underscore + 1, bang - underscore - 1);
}

bool IsAppUserModelId(const std::wstring& text)
{
    std::wstring package, publisher;
    SplitAppUserModelId(text, package, publisher);
    // A package name is never a path: "d:\games\v1.2_beta!\game.exe" is a program.
    if (package.find_first_of(kSeparators) != std::wstring::npos)
        return false;
    // Only the first dot is checked, and it must be neither first nor last: "a.b" passes, while
    // ".ab" and "ab." fail.
    const size_t dot = package.find(L'.');
    return dot != std::wstring::npos && dot > 0 && dot + 1 < package.size() && !publisher.empty();
}

bool IsFullAppUserModelId(const std::wstring& text)
{
    if (text.find(L'\\') != std::wstring::npos)
        return false;
    std::wstring package, publisher;
    SplitAppUserModelId(text, package, publisher);
    // Searching from the underscore finds the "!" that ended the publisher; bang + 1 < size
    // demands an application part, so "Pkg.Name_pub!" fails. No dot is required here.
    const size_t bang = text.find(L'!', text.find(L'_'));
    return !package.empty() && !publisher.empty() && bang != std::wstring::npos && bang + 1 < text.size();
}

bool EqualsIgnoringAsciiCase(const std::wstring& a, const std::wstring& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    }
    return true;
}

} // namespace VMK
