// Item id lists, the desktop folder and ILFree.
#include "ShellItems.h"

#include "NoCasePrefix.h"

#include <sim/Machine.h>
#include <sim/ShellLinkFile.h>
#include <sim/Text.h>

#include <atomic>
#include <cstring>

namespace win32::shell {

// The list holds one item followed by an empty one. The item starts with a USHORT size `cb` that
// counts itself and the item bytes, and the two zero bytes after it end the list. For example, 10
// item bytes give cb = 12 in a 14-byte allocation.
PIDLIST_ABSOLUTE makeItemIdList(const std::wstring& parsingName)
{
    const std::vector<uint8_t> item = sim::shellItemData(parsingName);
    const size_t itemSize = sizeof(USHORT) + item.size();
    auto* bytes = static_cast<BYTE*>(CoTaskMemAlloc(itemSize + sizeof(USHORT)));
    if (!bytes)
        return nullptr;
    const USHORT cb = static_cast<USHORT>(itemSize);
    std::memcpy(bytes, &cb, sizeof(cb));
    std::memcpy(bytes + sizeof(USHORT), item.data(), item.size());
    // A zero size marks the end of the list, so without these two bytes a reader walking the list
    // would run past the allocation.
    std::memset(bytes + itemSize, 0, sizeof(USHORT));
    return reinterpret_cast<PIDLIST_ABSOLUTE>(bytes);
}

// Only the first item is read. A size of 2 or less means an empty item or the list's terminator,
// which gives nullopt. Otherwise the cb - 2 bytes after the size field are handed on to be
// decoded.
std::optional<std::wstring> parsingNameOf(PCUIDLIST_RELATIVE list)
{
    if (!list)
        return std::nullopt;
    USHORT cb = 0;
    std::memcpy(&cb, list, sizeof(cb));
    if (cb <= sizeof(USHORT))
        return std::nullopt;
    return sim::parsingNameOfItem(reinterpret_cast<const uint8_t*>(list) + sizeof(USHORT), cb - sizeof(USHORT));
}

// The copy includes the terminator and is nullptr if the allocation fails. The caller frees it
// with CoTaskMemFree.
LPWSTR taskMemoryText(const std::wstring& text)
{
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text.c_str(), (text.size() + 1) * sizeof(WCHAR));
    return copy;
}

namespace {

// The desktop: the root every parsing name is resolved from. One object for the process, as
// Windows hands out one.
class DesktopFolder : public IShellFolder {
public:
    // Only IUnknown and IShellFolder are answered. No reference is added, since the object lives
    // for the whole process.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (riid != IID_IUnknown && riid != IID_IShellFolder)
            return E_NOINTERFACE;
        *ppv = static_cast<IShellFolder*>(this);
        return S_OK;
    }
    // The counts are constants because the single desktop object is a function-local static that
    // is never deleted, so Release has nothing to free.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }

    // Two forms are accepted. If the apps-folder prefix is followed by at least one character, the
    // rest is taken as an application's id and the disk is not checked ("shell:AppsFolder\X" gives
    // "X"). Any other text, including the bare prefix, must name something on disk. The whole text
    // always counts as eaten, and no attributes are reported.
    HRESULT STDMETHODCALLTYPE ParseDisplayName(HWND, IBindCtx*, LPWSTR name, ULONG* eaten, PIDLIST_RELATIVE* list,
                                               ULONG* attributes) override
    {
        if (!name || !list)
            return E_INVALIDARG;
        *list = nullptr;
        const std::wstring text = name;
        std::wstring parsingName;
        if (startsWithNoCase(text, kAppsFolderPrefix) && text.size() > std::wcslen(kAppsFolderPrefix)) {
            parsingName = text.substr(std::wcslen(kAppsFolderPrefix));
        } else {
            if (GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES)
                return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
            parsingName = text;
        }
        *list = makeItemIdList(parsingName);
        if (!*list)
            return E_OUTOFMEMORY;
        if (eaten)
            *eaten = static_cast<ULONG>(text.size());
        if (attributes)
            *attributes = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumObjects(HWND, DWORD, IEnumIDList**) override { return E_NOTIMPL; }
    // The item's parsing name is loaded as a shortcut file, so binding works only for shortcut
    // interfaces. The new link starts with one reference and QueryInterface adds the caller's. The
    // Release then drops the creator's reference, so on success the caller holds the only one, and
    // on failure the object is deleted.
    HRESULT STDMETHODCALLTYPE BindToObject(PCUIDLIST_RELATIVE list, IBindCtx*, REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        const auto name = parsingNameOf(list);
        if (!name)
            return E_INVALIDARG;
        if (riid != IID_IShellLinkW && riid != IID_IPersistFile)
            return E_NOINTERFACE;
        IShellLinkW* link = createShellLink();
        HRESULT result = loadShellLink(link, *name);
        if (SUCCEEDED(result))
            result = link->QueryInterface(riid, ppv);
        link->Release();
        return result;
    }
    HRESULT STDMETHODCALLTYPE BindToStorage(PCUIDLIST_RELATIVE, IBindCtx*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CompareIDs(LPARAM, PCUIDLIST_RELATIVE, PCUIDLIST_RELATIVE) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CreateViewObject(HWND, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttributesOf(UINT, PCUITEMID_CHILD_ARRAY, SFGAOF*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetUIObjectOf(HWND, UINT, PCUITEMID_CHILD_ARRAY, REFIID, UINT*, void**) override
    {
        return E_NOTIMPL;
    }
    // The parsing name is returned whatever SHGDNF form is asked for. With STRRET_WSTR the caller
    // frees pOleStr with CoTaskMemFree.
    HRESULT STDMETHODCALLTYPE GetDisplayNameOf(PCUITEMID_CHILD list, SHGDNF, STRRET* result) override
    {
        if (!result)
            return E_INVALIDARG;
        const auto name = parsingNameOf(list);
        if (!name)
            return E_INVALIDARG;
        result->uType = STRRET_WSTR;
        result->pOleStr = taskMemoryText(*name);
        return result->pOleStr ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE SetNameOf(HWND, PCUITEMID_CHILD, LPCWSTR, SHGDNF, PITEMID_CHILD*) override { return E_NOTIMPL; }
};

} // namespace

} // namespace win32::shell

// Every call hands out the same static object without AddRef, which its counting ignores anyway.
HRESULT WINAPI SHGetDesktopFolder(IShellFolder** folder)
{
    if (!folder)
        return E_INVALIDARG;
    static win32::shell::DesktopFolder desktop;
    *folder = &desktop;
    return S_OK;
}

// Lists come from CoTaskMemAlloc in makeItemIdList, so they are freed the same way.
void WINAPI ILFree(PIDLIST_RELATIVE list)
{
    CoTaskMemFree(list);
}
