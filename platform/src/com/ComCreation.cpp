// Creating COM objects: the classes this machine registers, all in-process.
#include "shell/ShellItems.h"
#include <combaseapi.h>
#include <wbemidl.h>

#include "com/ComObject.h"
#include "com/GlobalInterfaceTable.h"
#include "cui/CuiExternal.h"
#include "wmi/WmiLocator.h"

#include <objbase.h>

#include <sim/Machine.h>
#include <sim/WmiFaults.h>
#include <sim/intelcui/IntelCui.h>

#include <cstring>
#include <string_view>
#include <algorithm>
#include <cwctype>

namespace {

std::optional<HRESULT> wmiFailure(sim::WmiFaults::Step step)
{
    if (const auto failure = sim::Machine::current().component<sim::WmiFaults>().failure(step))
        return static_cast<HRESULT>(*failure);
    return std::nullopt;
}

sim::IntelCui& intelCui()
{
    return sim::Machine::current().component<sim::IntelCui>();
}

CLSID intelCuiClassId()
{
    CLSID id{};
    std::memcpy(&id, sim::IntelCui::kClassId.data(), sizeof id);
    return id;
}

} // namespace

HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID lpclsid)
{
    if (!lpszProgID || !lpclsid)
        return E_INVALIDARG;
    *lpclsid = CLSID{};
    // Program ids are matched without regard to case, as registry key names are.
    const std::wstring_view asked(lpszProgID);
    const std::wstring_view cui(sim::IntelCui::kProgId);
    const bool isCui = asked.size() == cui.size() &&
                       std::equal(asked.begin(), asked.end(), cui.begin(),
                                  [](wchar_t a, wchar_t b) { return towlower(a) == towlower(b); });
    if (!isCui || !intelCui().installed())
        return CO_E_CLASSSTRING;
    *lpclsid = intelCuiClassId();
    return S_OK;
}

HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext, REFIID riid, LPVOID* ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (pUnkOuter)
        return CLASS_E_NOAGGREGATION;
    if (rclsid == CLSID_StdGlobalInterfaceTable) {
        if (!(dwClsContext & CLSCTX_INPROC_SERVER))
            return REGDB_E_CLASSNOTREG;
        return win32::com::handOut(new win32::com::GlobalInterfaceTable(), riid, ppv);
    }
    if (rclsid == intelCuiClassId()) {
        // The server runs out of process on Windows; here it serves every context.
        if (!intelCui().installed() || !(dwClsContext & CLSCTX_SERVER))
            return REGDB_E_CLASSNOTREG;
        return win32::com::handOut(new win32::cui::CuiExternal(), riid, ppv);
    }
    if (rclsid == CLSID_ShellLink) {
        if (!(dwClsContext & CLSCTX_INPROC_SERVER))
            return REGDB_E_CLASSNOTREG;
        return win32::com::handOut(win32::shell::createShellLink(), riid, ppv);
    }
    if (rclsid == CLSID_DragDropHelper) {
        if (!(dwClsContext & CLSCTX_INPROC_SERVER))
            return REGDB_E_CLASSNOTREG;
        return win32::shell::createDragImages(riid, ppv);
    }
    if (rclsid != CLSID_WbemLocator || !(dwClsContext & CLSCTX_INPROC_SERVER))
        return REGDB_E_CLASSNOTREG;
    if (const auto failure = wmiFailure(sim::WmiFaults::Step::CreateLocator))
        return *failure;
    return win32::com::handOut(new win32::wmi::WmiLocator(), riid, ppv);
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
