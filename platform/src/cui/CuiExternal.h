#pragma once
// The machine's Intel CUI server object: every call goes to the machine's server part
// (sim/intelcui/IntelCui.h); the table's unused slots answer E_NOTIMPL.
#include "com/ComObject.h"
#include "cui/CuiExternalInterface.h"

namespace win32::cui {

class CuiExternal : public com::ComObject<ICUIExternal8> {
public:
    CuiExternal() : ComObject(IID_ICUIExternal8) {}

    HRESULT STDMETHODCALLTYPE EnumActiveDevices(BSTR deviceName, ULONG index, ULONG* monitorId, ULONG* second) override;
    HRESULT STDMETHODCALLTYPE GetCurrentViewMode(GUID* guid, ULONG size, BYTE* record, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE Unused5() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused6() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused7() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused8() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused9() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused10() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE ActivateDualDisplays(GUID* guid, ULONG size, BYTE* record, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE GetAttachableDevices(BSTR deviceName, ULONG index, ULONG* first, ULONG* second, ULONG* third) override;
    HRESULT STDMETHODCALLTYPE OpenMccs(ULONG monitorId, ULONG* handle, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE CloseMccs(ULONG handle) override;
    HRESULT STDMETHODCALLTYPE GetMccsMaximum(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE GetMccsType(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE GetMccsValue(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE SetMccsValue(ULONG handle, ULONG code, ULONG width, ULONG value, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE Unused19() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused20() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused21() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused22() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused23() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Unused24() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetGammaRamp(ULONG monitorId, ULONG size, BYTE* ramp, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE SetGammaRamp(ULONG monitorId, ULONG size, BYTE* ramp, ULONG* error) override;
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
    HRESULT STDMETHODCALLTYPE GetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE SetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE GetDeviceDataWithHeader(GUID* guid, ULONG headerSize, BYTE* header, ULONG dataSize, BYTE* data, ULONG* error) override;
    HRESULT STDMETHODCALLTYPE SetDeviceDataWithHeader(GUID* guid, ULONG headerSize, BYTE* header, ULONG dataSize, BYTE* data, ULONG* error) override;
};

} // namespace win32::cui
