// Creating COM objects: the classes this machine registers, all in-process.
#include <combaseapi.h>
#include <wbemidl.h>

#include "wmi/WmiLocator.h"

#include <sim/Machine.h>
#include <sim/WmiFaults.h>

namespace {

std::optional<HRESULT> wmiFailure(sim::WmiFaults::Step step)
{
    if (const auto failure = sim::Machine::current().component<sim::WmiFaults>().failure(step))
        return static_cast<HRESULT>(*failure);
    return std::nullopt;
}

} // namespace

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (rclsid != CLSID_WbemLocator || !(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (const auto failure = wmiFailure(sim::WmiFaults::Step::CreateLocator))
        return *failure;
    auto* locator = new win32::wmi::WmiLocator();
    const HRESULT result = locator->QueryInterface(riid, ppv);
    locator->Release();
    return result;
}

HRESULT WINAPI CoSetProxyBlanket(IUnknown* pProxy, DWORD, DWORD, OLECHAR*, DWORD, DWORD, RPC_AUTH_IDENTITY_HANDLE, DWORD)
{
    if (!pProxy)
        return E_INVALIDARG;
    if (const auto failure = wmiFailure(sim::WmiFaults::Step::SetProxyBlanket))
        return *failure;
    // The machine's services run in the caller's process: there is no proxy whose security
    // could differ, so any blanket is accepted.
    return S_OK;
}
