#include "GdiApiDisplay.h"

#include "Capstring.h"
#include "Driver.h"
#include "EdidText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kEdidReadSize = 256;
constexpr int kMonitorNameSize = 100;
constexpr int kPnpIdSize = 50;
constexpr int kCapabilitiesLimit = 1024;

} // namespace

BOOL CGdiApiDisplay::GetPnPId(char* text)
{
    return text && GetPnPIdFromEdid(m_block.edid, text, kPnpIdSize) ? TRUE : FALSE;
}

BOOL CGdiApiDisplay::GetMonitorName(char* text)
{
    return text && GetMonitorNameFromEdid(m_block.edid, text, kMonitorNameSize) ? TRUE : FALSE;
}

BOOL CGdiApiDisplay::GetEdid(unsigned char* buffer, int* size)
{
    if (!buffer || !size || *size <= 0 || !GetDriver())
        return FALSE;
    unsigned char edid[kEdidReadSize] = {};
    int read = kEdidReadSize;
    if (!GetDriver()->GetEdid(this, edid, &read))
        return FALSE;
    // The caller's buffer holds `*size` bytes, whatever the EDID's length.
    const int given = std::min(*size, kEdidReadSize);
    std::memcpy(buffer, edid, static_cast<size_t>(given));
    *size = given;
    return TRUE;
}

int CGdiApiDisplay::SetVendorInfo(const void* block, int)
{
    if (!block)
        return 0;
    std::memcpy(&m_block, block, sizeof m_block);
    return 1;
}

int CGdiApiDisplay::DetectDDC()
{
    const int detected = GetDriver() ? GetDriver()->DetectDDC(this) : 0;
    SetDDCResult(detected);
    return detected;
}

BOOL CGdiApiDisplay::GetVCP(int code, int* type, int* maximum, int* current)
{
    if (!GetDriver() || !type || !maximum || !current)
        return FALSE;
    DWORD max = 0;
    DWORD now = 0;
    if (!GetDriver()->VistaGetVCPFeature(this, static_cast<BYTE>(code), type, &max, &now))
        return FALSE;
    *maximum = static_cast<int>(max);
    *current = static_cast<int>(now);
    return TRUE;
}

BOOL CGdiApiDisplay::SetVCP(int code, int value, unsigned char* message, int* length)
{
    if (!GetDriver())
        return FALSE;
    if (message && length) {
        // What the message would have been on the wire, for callers that log it.
        const unsigned char bytes[] = {0x51, 0x84, 0x03, static_cast<unsigned char>(code),
                                       static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
        std::memcpy(message, bytes, sizeof bytes);
        *length = sizeof bytes;
    }
    return GetDriver()->VistaSetVCPFeature(this, static_cast<BYTE>(code), static_cast<DWORD>(value)) ? TRUE : FALSE;
}

BOOL CGdiApiDisplay::GetCapString(char* buffer, int* length)
{
    if (!buffer || !length || !GetDriver() || !g_pCapstring)
        return FALSE;
    // Read once through the monitor-configuration API and kept in the cache record, from
    // which the reader answers and parses as for every display.
    if (!g_pCapstring->IsFetched(this)) {
        std::vector<char> text(kCapabilitiesLimit + 1, 0);
        if (!GetDriver()->VistaGetCapabilities(this, text.data(), static_cast<int>(text.size())))
            return FALSE;
        SetCapsToCache(text.data(), static_cast<int>(std::strlen(text.data())) + 1);
    }
    return CDisplay::GetCapString(buffer, length);
}
