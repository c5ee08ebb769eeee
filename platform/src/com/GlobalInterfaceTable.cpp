#include "com/GlobalInterfaceTable.h"

#include <map>
#include <mutex>

namespace win32::com {
namespace {

struct Entry {
    IUnknown* object = nullptr;
    IID iid{};
};

struct Table {
    std::mutex mutex;
    std::map<DWORD, Entry> entries;
    DWORD nextCookie = 0x100;
};

Table& table()
{
    // Lives to the end of the process: registrations may be revoked from static destructors.
    static auto* shared = new Table;
    return *shared;
}

} // namespace

HRESULT STDMETHODCALLTYPE GlobalInterfaceTable::RegisterInterfaceInGlobal(IUnknown* pUnk, REFIID riid,
                                                                           DWORD* pdwCookie)
{
    if (!pUnk || !pdwCookie)
        return E_INVALIDARG;
    void* checked = nullptr;
    if (FAILED(pUnk->QueryInterface(riid, &checked)))
        return E_NOINTERFACE;
    std::lock_guard lock(table().mutex);
    const DWORD cookie = table().nextCookie++;
    table().entries[cookie] = {static_cast<IUnknown*>(checked), riid};
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GlobalInterfaceTable::RevokeInterfaceFromGlobal(DWORD dwCookie)
{
    IUnknown* object = nullptr;
    {
        std::lock_guard lock(table().mutex);
        const auto found = table().entries.find(dwCookie);
        if (found == table().entries.end())
            return E_INVALIDARG;
        object = found->second.object;
        table().entries.erase(found);
    }
    object->Release();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE GlobalInterfaceTable::GetInterfaceFromGlobal(DWORD dwCookie, REFIID riid, void** ppv)
{
    if (!ppv)
        return E_INVALIDARG;
    *ppv = nullptr;
    std::lock_guard lock(table().mutex);
    const auto found = table().entries.find(dwCookie);
    if (found == table().entries.end())
        return E_INVALIDARG;
    return found->second.object->QueryInterface(riid, ppv);
}

} // namespace win32::com
