#include "GdiApiDisplay.h"

#include "CapabilitiesLimit.h"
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
    // The display lives for one enumeration; its monitor is probed once in it, whatever the
    // answer, as each probe is a transaction on the monitor's bus.
    if (!m_ddcProbed) {
        m_ddcProbed = true;
        SetDDCResult(GetDriver() ? GetDriver()->DetectDDC(this) : 0);
        RecordDdcUsable(DdcResult() != 0);
    }
    return DdcResult();
}

void CGdiApiDisplay::detectBeforeFirstRequest()
{
    // Where the enumeration left the question to the first request, the display's record says
    // whether it speaks DDC/CI before any of its traffic; afterwards this costs nothing.
    DetectDDC();
}

BOOL CGdiApiDisplay::GetVCP(int code, int* type, int* maximum, int* current)
{
    if (!GetDriver() || !type || !maximum || !current)
        return FALSE;
    detectBeforeFirstRequest();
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
    detectBeforeFirstRequest();
    if (message && length) {
        // What the message would have been on the wire, for callers that log it.
        const unsigned char bytes[] = {0x51, 0x84, 0x03, static_cast<unsigned char>(code),
                                       static_cast<unsigned char>(value >> 8), static_cast<unsigned char>(value)};
        std::memcpy(message, bytes, sizeof bytes);
        *length = sizeof bytes;
    }
    return GetDriver()->VistaSetVCPFeature(this, static_cast<BYTE>(code), static_cast<DWORD>(value)) ? TRUE : FALSE;
}

std::optional<bool> CGdiApiDisplay::ReadCapabilitiesItself(std::string& text)
{
    if (!GetDriver())
        return false;
    detectBeforeFirstRequest();
    std::vector<char> bytes(kCapabilitiesTextLimit + 1, 0);
    if (!GetDriver()->VistaGetCapabilities(this, bytes.data(), static_cast<int>(bytes.size())))
        return false;
    text.assign(bytes.data(), strnlen(bytes.data(), bytes.size()));
    return true;
}
