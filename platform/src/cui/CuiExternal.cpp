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

} // namespace

HRESULT STDMETHODCALLTYPE CuiExternal::EnumActiveDevices(BSTR deviceName, ULONG index, ULONG* monitorId, ULONG* second)
{
    if (!deviceName)
        return E_INVALIDARG;
    std::uint32_t id = 0;
    std::uint32_t value = 0;
    const HRESULT result = server().enumActiveDevices(std::wstring(deviceName, SysStringLen(deviceName)), index, &id,
                                                      &value);
    if (monitorId)
        *monitorId = id;
    if (second)
        *second = value;
    return result;
}

HRESULT STDMETHODCALLTYPE CuiExternal::GetDeviceData(GUID* guid, ULONG size, BYTE* record, ULONG* error)
{
    if (!guid || !error)
        return E_INVALIDARG;
    std::uint32_t out = 0;
    const HRESULT result = server().getDeviceData(guidBytes(guid), size, record, &out);
    *error = out;
    return result;
}

} // namespace win32::cui
