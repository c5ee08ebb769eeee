// Shortcut objects (CLSID_ShellLink): IShellLinkW over a .lnk file, loaded and saved through
// IPersistFile.
#include "ShellItems.h"

#include "NoCasePrefix.h"
#include "files/RangeFile.h"

#include <sim/Disk.h>
#include <sim/Machine.h>
#include <sim/ShellLinkFile.h>
#include <sim/Text.h>

#include <atomic>
#include <cstring>
#include <cwchar>

namespace win32::shell {
namespace {

// Text longer than the buffer is cut to capacity - 1 characters and still terminated, and the call
// still returns S_OK. For example, "C:\a.txt" into a capacity of 5 gives "C:\a".
HRESULT copyOut(const std::wstring& text, LPWSTR buffer, int capacity)
{
    if (!buffer || capacity <= 0)
        return E_INVALIDARG;
    const size_t copied = std::min(text.size(), static_cast<size_t>(capacity - 1));
    std::wmemcpy(buffer, text.c_str(), copied);
    buffer[copied] = 0;
    return S_OK;
}

// A parsing name that is a path ("C:\...", "\\server\...") rather than an application's id.
bool isFilePath(const std::wstring& name)
{
    // rfind(..., 0) == 0 tests whether the name starts with "\\", the UNC form.
    return (name.size() >= 2 && name[1] == L':') || name.rfind(L"\\\\", 0) == 0;
}

// The target lives in link_ as either localPath or itemParsingName, and each setter clears the
// other, so at most one is non-empty. file_ is the file last loaded or remembered by Save. Both
// interfaces share one reference count.
class ShellLink final : public IShellLinkW, public IPersistFile {
public:
    // ---- IUnknown ----
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        // IUnknown is answered with the IShellLinkW pointer, so repeated queries for IUnknown give
        // the same identity.
        if (riid == IID_IUnknown || riid == IID_IShellLinkW)
            *ppv = static_cast<IShellLinkW*>(this);
        else if (riid == IID_IPersistFile || riid == IID_IPersist)
            *ppv = static_cast<IPersistFile*>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    // The count starts at 1 for the creator and is atomic, so references may be added and released
    // from several threads.
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result is kept in a local because the members can no longer be read once the object
        // has deleted itself.
        const ULONG left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

    // ---- IShellLinkW ----
    HRESULT STDMETHODCALLTYPE GetPath(LPWSTR file, int cch, WIN32_FIND_DATAW* data, DWORD) override
    {
        if (data)
            *data = WIN32_FIND_DATAW{};
        // Only a local path is reported. An application-id target gives an empty string and
        // S_FALSE.
        const HRESULT copied = copyOut(link_.localPath, file, cch);
        if (FAILED(copied))
            return copied;
        return link_.localPath.empty() ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetIDList(PIDLIST_ABSOLUTE* list) override
    {
        if (!list)
            return E_POINTER;
        // The application's id is preferred over the local path. With neither set, the list is
        // null and the result is S_FALSE.
        const std::wstring& target = link_.itemParsingName.empty() ? link_.localPath : link_.itemParsingName;
        *list = target.empty() ? nullptr : makeItemIdList(target);
        return *list ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE SetIDList(PCIDLIST_ABSOLUTE list) override
    {
        // Unlike SetPath, the target's kind is chosen by the name's form (see setTarget), not by
        // the apps-folder prefix.
        const auto name = parsingNameOf(list);
        if (!name)
            return E_INVALIDARG;
        setTarget(*name);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetDescription(LPWSTR name, int cch) override { return copyOut(link_.description, name, cch); }
    HRESULT STDMETHODCALLTYPE SetDescription(LPCWSTR name) override
    {
        if (!name)
            return E_INVALIDARG;
        link_.description = name;
        return S_OK;
    }
    // The working directory, arguments and icon location always read as empty, and their setters
    // return E_NOTIMPL, so nothing is stored for them.
    HRESULT STDMETHODCALLTYPE GetWorkingDirectory(LPWSTR dir, int cch) override { return copyOut(L"", dir, cch); }
    HRESULT STDMETHODCALLTYPE SetWorkingDirectory(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetArguments(LPWSTR args, int cch) override { return copyOut(L"", args, cch); }
    HRESULT STDMETHODCALLTYPE SetArguments(LPCWSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetHotkey(WORD* hotkey) override
    {
        if (!hotkey)
            return E_POINTER;
        *hotkey = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHotkey(WORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetShowCmd(int* show) override
    {
        if (!show)
            return E_POINTER;
        *show = SW_SHOWNORMAL;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetShowCmd(int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIconLocation(LPWSTR path, int cch, int* icon) override
    {
        if (icon)
            *icon = 0;
        return copyOut(L"", path, cch);
    }
    HRESULT STDMETHODCALLTYPE SetIconLocation(LPCWSTR, int) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetRelativePath(LPCWSTR, DWORD) override { return E_NOTIMPL; }
    // No check is made that the target still exists.
    HRESULT STDMETHODCALLTYPE Resolve(HWND, DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetPath(LPCWSTR file) override
    {
        if (!file)
            return E_INVALIDARG;
        const std::wstring text = file;
        // The prefix match ignores case, and "shell:AppsFolder\Foo" stores "Foo". Any text without
        // the prefix, even a relative path, becomes the local path.
        if (startsWithNoCase(text, kAppsFolderPrefix)) {
            link_.localPath.clear();
            link_.itemParsingName = text.substr(std::wcslen(kAppsFolderPrefix));
        } else {
            link_.itemParsingName.clear();
            link_.localPath = text;
        }
        return S_OK;
    }

    // ---- IPersistFile ----
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override
    {
        if (!id)
            return E_POINTER;
        *id = CLSID_ShellLink;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    // A missing file gives ERROR_FILE_NOT_FOUND, and a file that is not a shortcut or fails to
    // parse gives E_FAIL. In both cases link_ and file_ stay as they were. A successful load
    // replaces the whole link state.
    HRESULT STDMETHODCALLTYPE Load(LPCWSTR fileName, DWORD) override
    {
        if (!fileName)
            return E_INVALIDARG;
        bool exists = false;
        auto parsed = readShellLinkFile(fileName, exists);
        if (!exists)
            return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
        if (!parsed)
            return E_FAIL;
        link_ = std::move(*parsed);
        file_ = fileName;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Save(LPCWSTR fileName, BOOL remember) override
    {
        // A null name saves back to the remembered file, and E_INVALIDARG is returned when no file
        // is remembered.
        const std::wstring target = fileName ? fileName : file_;
        if (target.empty())
            return E_INVALIDARG;
        if (!sim::Machine::current().component<sim::Disk>().writeFile(target, link_.bytes()))
            return HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);
        // The file is remembered when the caller asks, and also after a save to the remembered
        // file, where it is unchanged.
        if (remember || !fileName)
            file_ = target;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SaveCompleted(LPCWSTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetCurFile(LPWSTR* fileName) override
    {
        if (!fileName)
            return E_POINTER;
        *fileName = taskMemoryText(file_);
        return file_.empty() ? S_FALSE : S_OK;
    }

private:
    // Drive-letter and UNC names become the local path, and anything else is taken as an
    // application's id.
    void setTarget(const std::wstring& parsingName)
    {
        if (isFilePath(parsingName)) {
            link_.localPath = parsingName;
            link_.itemParsingName.clear();
        } else {
            link_.itemParsingName = parsingName;
            link_.localPath.clear();
        }
    }

    std::atomic<ULONG> references_{1};
    sim::ShellLinkFile link_;
    std::wstring file_;
};

} // namespace

// `exists` is set before any read, so a file that is too short or is not a shortcut still reports
// that it exists. The signature is checked first, so other files are never read in full.
std::optional<sim::ShellLinkFile> readShellLinkFile(const std::wstring& path, bool& exists)
{
    const files::RangeFile file(path);
    exists = file.isOpen();
    uint8_t first[sim::ShellLinkFile::kSignatureSize];
    if (!exists || !file.read(0, first, sizeof first) || !sim::ShellLinkFile::hasSignature(first))
        return std::nullopt;
    // The whole file is read only after the signature matched.
    std::vector<uint8_t> bytes(static_cast<size_t>(file.size()));
    if (!file.read(0, bytes.data(), bytes.size()))
        return std::nullopt;
    return sim::ShellLinkFile::parse(bytes);
}

IShellLinkW* createShellLink()
{
    // The caller owns the one reference the object starts with.
    return new ShellLink();
}

// `link` must be non-null. The IPersistFile reference taken here is released before returning, so
// the caller's own reference count is unchanged.
HRESULT loadShellLink(IShellLinkW* link, const std::wstring& path)
{
    IPersistFile* file = nullptr;
    HRESULT result = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    if (FAILED(result))
        return result;
    result = file->Load(path.c_str(), STGM_READ);
    file->Release();
    return result;
}

} // namespace win32::shell
