#pragma once
// The machine's Intel CUI server object: every call goes to the machine's server part
// (sim/intelcui/IntelCui.h); methods the machine does not offer answer E_NOTIMPL.
#include "com/ComObject.h"
#include "cui/CuiExternalInterface.h"

namespace win32::cui {

class CuiExternal : public com::ComObject<ICUIExternal8> {
public:
    CuiExternal() : ComObject(IID_ICUIExternal8) {}

    virtual HRESULT STDMETHODCALLTYPE EnumActiveDevices(BSTR deviceName, ULONG index, ULONG* monitorId, ULONG* second) override;
    HRESULT STDMETHODCALLTYPE GetCurrentViewMode(GUID*, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ActivateDualDisplays(GUID*, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetAttachableDevices(BSTR, ULONG, ULONG*, ULONG*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE OpenMccs(ULONG, ULONG*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE CloseMccs(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMccsMaximum(ULONG, ULONG, ULONG, ULONG*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMccsType(ULONG, ULONG, ULONG, ULONG*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMccsValue(ULONG, ULONG, ULONG, ULONG*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetMccsValue(ULONG, ULONG, ULONG, ULONG, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused22() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused24() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGammaRamp(ULONG, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetGammaRamp(ULONG, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused27() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused28() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused29() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused30() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused31() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused32() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused33() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused34() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused35() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused36() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused37() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused38() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused39() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused40() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused41() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused42() override { return E_NOTIMPL; }
    virtual HRESULT STDMETHODCALLTYPE GetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE SetDeviceData(GUID*, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetDeviceDataWithHeader(GUID*, ULONG, BYTE*, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetDeviceDataWithHeader(GUID*, ULONG, BYTE*, ULONG, BYTE*, ULONG*) override { return E_NOTIMPL; }
};

} // namespace win32::cui
