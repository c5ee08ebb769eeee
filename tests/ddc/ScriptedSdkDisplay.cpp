#include "ScriptedSdkDisplay.h"

#include <DisplayKey.h>

#include <algorithm>
#include <cstring>

namespace test {

BOOL ScriptedSdkDisplay::GetEdid(unsigned char* buffer, int* size)
{
    if (edid.empty() || !buffer || !size)
        return FALSE;
    // The caller's *size is the buffer's room: a 128-byte EDID into room for 256 copies 128, into
    // room for 64 copies 64, and *size is set to what was copied.
    const int given = std::min(*size, static_cast<int>(edid.size()));
    std::memcpy(buffer, edid.data(), static_cast<size_t>(given));
    *size = given;
    return TRUE;
}

BOOL ScriptedSdkDisplay::GetPnPId(char* text)
{
    std::memcpy(text, pnpId.c_str(), pnpId.size() + 1);
    return TRUE;
}

BOOL ScriptedSdkDisplay::GetMonitorName(char* text)
{
    // The SDK's texts fill at most 100 bytes, the terminator included when it fits.
    std::memcpy(text, monitorName.c_str(), std::min<size_t>(monitorName.size() + 1, 100));
    return !monitorName.empty();
}

BOOL ScriptedSdkDisplay::GetCapString(char* buffer, int* length)
{
    if (capabilities.empty() || !buffer || !length)
        return FALSE;
    std::memcpy(buffer, capabilities.data(), std::min(capabilities.size(), static_cast<size_t>(*length)));
    *length = reportedLength >= 0 ? reportedLength : static_cast<int>(capabilities.size());
    return TRUE;
}

BOOL ScriptedSdkDisplay::GetData(unsigned char* buffer, int* length)
{
    handedIn.assign(buffer, buffer + *length);
    std::copy(reply.begin(), reply.end(), buffer);
    *length = static_cast<int>(reply.size());
    return TRUE;
}

bool ScriptedSdkDriver::LoadLib()
{
    // Pre-increment makes the first display port 1, the second port 2, in the order of `displays`.
    std::uint32_t port = 0;
    for (const auto& display : displays) {
        display->SetDriver(this);
        AddDisplay(++port, display);
    }
    return true;
}

} // namespace test
