// Creating COM objects: the classes this machine registers, all in-process.
#include <combaseapi.h>
#include <wbemidl.h>

#include "wmi/WmiLocator.h"

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (rclsid != CLSID_WbemLocator || !(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    auto* locator = new win32::wmi::WmiLocator();
    const HRESULT result = locator->QueryInterface(riid, ppv);
    locator->Release();
    return result;
}

HRESULT WINAPI CoSetProxyBlanket(IUnknown* pProxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, RPC_AUTH_IDENTITY_HANDLE, DWORD)
{
    // The machine's services run in the caller's process: there is no proxy whose security
    // could differ, so any blanket is accepted.
    return pProxy ? S_OK : E_INVALIDARG;
}
