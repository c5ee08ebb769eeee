/*
 * Checks that a shortcut name is a bare .lnk file name and writes a shell link through COM. save
 * creates an IShellLinkW, sets its target and description, and saves it through IPersistFile,
 * stopping at the first failed HRESULT. Both interfaces are released before it returns.
 */
#include "DesktopShortcut.h"

#include <ComApartment.h>
#include <DebugPrint.h>

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cwchar>
#include <cwctype>

namespace VMK {
namespace {

constexpr const wchar_t* kLinkExtension = L".lnk";

bool endsWithLinkExtension(const std::wstring& name)
{
    const size_t length = std::wcslen(kLinkExtension);
    // A name equal to ".lnk" has no base name and is refused. Only the name is lowercased, so
    // ".LNK" matches.
    if (name.size() <= length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (std::towlower(static_cast<wint_t>(name[name.size() - length + i])) != static_cast<wint_t>(kLinkExtension[i]))
            return false;
    }
    return true;
}

} // namespace

bool DesktopShortcut::isPlainLinkName(const std::wstring& name)
{
    if (!endsWithLinkExtension(name) || name == L"." || name == L"..")
        return false;
    for (const wchar_t c : name) {
        // Separators, a drive or stream, wildcards and control characters: no file name holds them.
        if (c < 0x20 || std::wcschr(L"\\/:*?\"<>|", c) != nullptr)
            return false;
    }
    return true;
}

bool DesktopShortcut::save(const std::wstring& path, const std::wstring& target, const std::wstring& description)
{
    // The callers' threads need not have COM: the link object lives in this scope's apartment.
    const ComApartment apartment;
    IShellLinkW* link = nullptr;
    HRESULT result = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                      reinterpret_cast<void**>(&link));
    if (FAILED(result)) {
        DebugPrint(L"[PreferencePlugin] no shell link object: 0x%08lx\n", static_cast<unsigned long>(result));
        return false;
    }
    IPersistFile* file = nullptr;
    result = link->SetPath(target.c_str());
    if (SUCCEEDED(result))
        result = link->SetDescription(description.c_str());
    if (SUCCEEDED(result))
        result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (SUCCEEDED(result)) {
        // TRUE makes the saved path the link object's current file.
        result = file->Save(path.c_str(), TRUE);
        file->Release();
    }
    link->Release();
    // The logged HRESULT is the one from the step that failed.
    if (FAILED(result))
        DebugPrint(L"[PreferencePlugin] the shortcut was not saved: 0x%08lx\n", static_cast<unsigned long>(result));
    return SUCCEEDED(result);
}

} // namespace VMK
