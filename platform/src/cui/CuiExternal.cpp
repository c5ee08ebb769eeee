#include "cui/CuiExternal.h"

#include <sim/Machine.h>
#include <sim/intelcui/IntelCui.h>

#include <cstring>
#include <string>

namespace win32::cui {
namespace {

sim::IntelCui& server()
{
    return sim::Machine::current().component<sim::IntelCui>();
}

sim::CuiGuid guidBytes(const GUID* guid)
{
    sim::CuiGuid bytes{};
    std::memcpy(bytes.data(), guid, bytes.size());
    return bytes;
}

std::wstring textOf(BSTR text)
{
    return std::wstring(text, SysStringLen(text));
}

// A call that fills a record and an out-error: both pointers are the caller's to give.
template <class Call>
HRESULT withError(const GUID* guid, ULONG* error, Call call)
{
    if (!guid || !error)
        return E_INVALIDARG;
    std::uint32_t out = 0;
    const HRESULT result = call(guidBytes(guid), &out);
    *error = out;
    return result;
}

// A call with values out: each pointer is optional to the server, which always answers all.
template <class Call>
HRESULT withValue(ULONG* value, ULONG* error, Call call)
{
    if (!value || !error)
        return E_INVALIDARG;
    std::uint32_t out = 0;
    std::uint32_t failure = 0;
    const HRESULT result = call(&out, &failure);
    *value = out;
    *error = failure;
    return result;
}

} // namespace

HRESULT STDMETHODCALLTYPE CuiExternal::EnumActiveDevices(BSTR deviceName, ULONG index, ULONG* monitorId, ULONG* second)
{
    if (!deviceName)
        return E_INVALIDARG;
    std::uint32_t id = 0;
    std::uint32_t value = 0;
    const HRESULT result = server().enumActiveDevices(textOf(deviceName), index, &id, &value);
    if (monitorId)
        *monitorId = id;
    if (second)
        *second = value;
    return result;
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetCurrentViewMode(GUID* guid, ULONG size, BYTE* record, ULONG* error)
{
    return withError(guid, error, [&](const sim::CuiGuid& g, std::uint32_t* out) {
        return server().currentViewMode(g, size, record, out);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::ActivateDualDisplays(GUID* guid, ULONG size, BYTE* record, ULONG* error)
{
    return withError(guid, error, [&](const sim::CuiGuid& g, std::uint32_t* out) {
        return server().activateDualDisplays(g, size, record, out);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetAttachableDevices(BSTR deviceName, ULONG index, ULONG* first, ULONG* second,
                                                            ULONG* third)
{
    if (!deviceName || !first || !second || !third)
        return E_INVALIDARG;
    std::uint32_t values[3] = {};
    const HRESULT result = server().attachableDevices(textOf(deviceName), index, &values[0], &values[1], &values[2]);
    *first = values[0];
    *second = values[1];
    *third = values[2];
    return result;
}

HRESULT STDMETHODCALLTYPE CuiExternal::OpenMccs(ULONG monitorId, ULONG* handle, ULONG* error)
{
    return withValue(handle, error, [&](std::uint32_t* value, std::uint32_t* failure) {
        return server().openMccs(monitorId, value, failure);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::CloseMccs(ULONG handle)
{
    return server().closeMccs(handle);
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetMccsMaximum(ULONG handle, ULONG code, ULONG width, ULONG* value,
                                                      ULONG* error)
{
    return withValue(value, error, [&](std::uint32_t* out, std::uint32_t* failure) {
        return server().mccsValue(sim::IntelCui::MccsField::Maximum, handle, code, width, out, failure);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetMccsType(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error)
{
    return withValue(value, error, [&](std::uint32_t* out, std::uint32_t* failure) {
        return server().mccsValue(sim::IntelCui::MccsField::Type, handle, code, width, out, failure);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetMccsValue(ULONG handle, ULONG code, ULONG width, ULONG* value, ULONG* error)
{
    return withValue(value, error, [&](std::uint32_t* out, std::uint32_t* failure) {
        return server().mccsValue(sim::IntelCui::MccsField::Current, handle, code, width, out, failure);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::SetMccsValue(ULONG handle, ULONG code, ULONG width, ULONG value, ULONG* error)
{
    if (!error)
        return E_INVALIDARG;
    std::uint32_t failure = 0;
    const HRESULT result = server().setMccsValue(handle, code, width, value, &failure);
    *error = failure;
    return result;
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetGammaRamp(ULONG monitorId, ULONG size, BYTE* ramp, ULONG* error)
{
    if (!error)
        return E_INVALIDARG;
    std::uint32_t failure = 0;
    const HRESULT result = server().gammaRamp(monitorId, size, ramp, &failure);
    *error = failure;
    return result;
}

HRESULT STDMETHODCALLTYPE CuiExternal::SetGammaRamp(ULONG monitorId, ULONG size, BYTE* ramp, ULONG* error)
{
    if (!error)
        return E_INVALIDARG;
    std::uint32_t failure = 0;
    const HRESULT result = server().setGammaRamp(monitorId, size, ramp, &failure);
    *error = failure;
    return result;
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error)
{
    return withError(guid, error, [&](const sim::CuiGuid& g, std::uint32_t* out) {
        return server().getDeviceData(g, size, record, out);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::SetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error)
{
    return withError(guid, error, [&](const sim::CuiGuid& g, std::uint32_t* out) {
        return server().setDeviceData(g, size, record, out);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetDeviceDataWithHeader(GUID* guid, ULONG headerSize, BYTE* header,
                                                               ULONG dataSize, BYTE* data, ULONG* error)
{
    return withError(guid, error, [&](const sim::CuiGuid& g, std::uint32_t* out) {
        return server().getDeviceDataWithHeader(g, headerSize, header, dataSize, data, out);
    });
}

HRESULT STDMETHODCALLTYPE CuiExternal::SetDeviceDataWithHeader(GUID* guid, ULONG headerSize, BYTE* header,
                                                               ULONG dataSize, BYTE* data, ULONG* error)
{
    return withError(guid, error, [&](const sim::CuiGuid& g, std::uint32_t* out) {
        return server().setDeviceDataWithHeader(g, headerSize, header, dataSize, data, out);
    });
}

} // namespace win32::cui
