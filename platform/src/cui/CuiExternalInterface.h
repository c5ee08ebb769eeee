#pragma once
// The table layout of the Intel CUI server's ICUIExternal8 interface, which the machine's server
// object implements: clients call its methods by their place in the table.
#include <oleauto.h>
#include <unknwn.h>

#include <windows.h>

// Declared under the vendor's own name in the global namespace, as the type library does: the
// program declares the same interface, and a call through its declaration must reach an object
// of this one's type (checked builds compare the two by name).
struct ICUIExternal8 : public IUnknown {
    virtual HRESULT STDMETHODCALLTYPE EnumActiveDevices(BSTR deviceName, ULONG index, ULONG* monitorId, ULONG* second) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCurrentViewMode(GUID* guid, ULONG size, BYTE* record, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused5() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused6() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused7() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused8() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused9() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused10() = 0;
    virtual HRESULT STDMETHODCALLTYPE ActivateDualDisplays(GUID* guid, ULONG size, BYTE* record, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetAttachableDevices(BSTR deviceName, ULONG index, ULONG* first, ULONG* second, ULONG* third) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenMccs(ULONG monitorId, ULONG* handle, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE CloseMccs(ULONG handle) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMccsMaximum(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMccsType(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetMccsValue(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetMccsValue(ULONG handle, ULONG code, ULONG width, ULONG value, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused19() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused20() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused21() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused22() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused23() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused24() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetGammaRamp(ULONG monitorId, ULONG size, BYTE* ramp, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetGammaRamp(ULONG monitorId, ULONG size, BYTE* ramp, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused27() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused28() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused29() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused30() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused31() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused32() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused33() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused34() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused35() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused36() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused37() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused38() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused39() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused40() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused41() = 0;
    virtual HRESULT STDMETHODCALLTYPE Unused42() = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDeviceDataWithHeader(GUID* guid, ULONG headerSize, BYTE* header, ULONG dataSize, BYTE* data, ULONG* error) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetDeviceDataWithHeader(GUID* guid, ULONG headerSize, BYTE* header, ULONG dataSize, BYTE* data, ULONG* error) = 0;
};

namespace win32::cui {

// {F932C038-6484-45CA-8FA1-7C8C279F7AEE}
inline constexpr IID IID_ICUIExternal8 = {0xF932C038, 0x6484, 0x45CA, {0x8F, 0xA1, 0x7C, 0x8C, 0x27, 0x9F, 0x7A, 0xEE}};

} // namespace win32::cui
