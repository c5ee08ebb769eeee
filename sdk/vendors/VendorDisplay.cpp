/*
 * Serves a vendor display's requests. EDID, DDC/CI and clone requests go to the display's driver
 * after argument checks, and its bool answers are turned into BOOL. The PnP id, monitor name and
 * chromaticity come from the 128-byte base block that the derived class supplies through
 * `identityEdid`. The colour-math engine is built by `makeColorMath` under the display's PnP id,
 * and the vendor block is copied in and out whole.
 */
#include "VendorDisplay.h"

#include "Driver.h"
#include "EdidProperties.h"
#include "EdidText.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kVendorEdidReadSize = 256;
constexpr int kVendorEdidBaseBlock = 128;
constexpr int kPnpIdSize = 50;
constexpr int kMonitorNameSize = 100;

} // namespace

BOOL CVendorDisplay::GetEdid(unsigned char* buffer, int* size)
{
    if (!GetDriver() || !buffer || !size)
        return FALSE;
    unsigned char edid[kVendorEdidReadSize] = {};
    // This starts at the full capacity of 256, and the driver lowers it to what it actually read.
    int read = kVendorEdidReadSize;
    if (!GetDriver()->GetEdid(this, edid, &read)) {
        *size = 0;
        return FALSE;
    }
    // What the caller has room for of what the driver read, and how much that is: a caller
    // that asks for more than the monitor has must not take zeros for EDID bytes.
    const int delivered = std::clamp(std::min(*size, read), 0, kVendorEdidReadSize);
    // With `*size` 128 and 256 bytes read, 128 are delivered. With `*size` 512 and 128 read, 128
    // are delivered. A negative `*size` delivers 0.
    std::memcpy(buffer, edid, static_cast<size_t>(delivered));
    *size = delivered;
    return TRUE;
}

int CVendorDisplay::DetectDDC()
{
    // A nonzero stored result is returned without asking the driver. Without a driver the answer
    // is 0.
    if (DdcResult() != 0)
        return DdcResult();
    return GetDriver() ? GetDriver()->DetectDDC(this) : 0;
}

BOOL CVendorDisplay::GetPnPId(char* text)
{
    unsigned char edid[kVendorEdidBaseBlock] = {};
    if (!text || !identityEdid(edid))
        return FALSE;
    char pnp[kPnpIdSize] = {};
    GetPnPIdFromEdid(edid, pnp, sizeof pnp);
    // The id is copied with its terminator, so `text` needs room for up to kPnpIdSize bytes.
    std::memcpy(text, pnp, std::strlen(pnp) + 1);
    return TRUE;
}

BOOL CVendorDisplay::GetMonitorName(char* text)
{
    unsigned char edid[kVendorEdidBaseBlock] = {};
    if (!text || !identityEdid(edid))
        return FALSE;
    char name[kMonitorNameSize] = {};
    // Unlike GetPnPId, this fails when the EDID yields no name.
    if (!GetMonitorNameFromEdid(edid, name, sizeof name))
        return FALSE;
    std::memcpy(text, name, std::strlen(name) + 1);
    return TRUE;
}

std::string CVendorDisplay::ColorMathChromaticity(int which)
{
    unsigned char edid[kVendorEdidBaseBlock] = {};
    // With no base block, the answer is an empty string.
    return identityEdid(edid) ? EdidChromaticityText(edid, which) : std::string();
}

BOOL CVendorDisplay::SendCommand(const unsigned char* bytes, int length)
{
    if (!GetDriver() || !bytes || length <= 0)
        return FALSE;
    return GetDriver()->SendCommand(this, bytes, length) ? TRUE : FALSE;
}

BOOL CVendorDisplay::SendCommandNoCrc(const unsigned char* bytes, int length)
{
    if (!GetDriver() || !bytes || length <= 0)
        return FALSE;
    return GetDriver()->SendCommandNoCrc(this, bytes, length) ? TRUE : FALSE;
}

BOOL CVendorDisplay::driverSendRaw(const unsigned char* bytes, int length)
{
    if (!GetDriver() || !bytes || length <= 0)
        return FALSE;
    return GetDriver()->SendCommandRaw(this, bytes, length) ? TRUE : FALSE;
}

BOOL CVendorDisplay::GetData(unsigned char* buffer, int* length)
{
    if (!GetDriver() || !buffer || !length || *length <= 0)
        return FALSE;
    // The reply buffer starts as a copy of the request bytes, because the driver reads the request
    // from it. The bytes are copied back even when the read fails.
    std::vector<unsigned char> reply(buffer, buffer + *length);
    const bool read = GetDriver()->GetData(this, reply.data(), *length);
    std::copy(reply.begin(), reply.end(), buffer);
    return read ? TRUE : FALSE;
}

BOOL CVendorDisplay::GetViewClone(int* cloned)
{
    bool clone = false;
    // `*cloned` is left untouched on any failure.
    if (!cloned || !GetDriver() || !GetDriver()->GetViewClone(this, &clone))
        return FALSE;
    *cloned = clone ? 1 : 0;
    return TRUE;
}

BOOL CVendorDisplay::SetViewClone()
{
    return GetDriver() && GetDriver()->SetViewClone(this) != 0 ? TRUE : FALSE;
}

int CVendorDisplay::CreateColorMath(int mode)
{
    m_colorMathMode = mode;
    char name[kPnpIdSize] = {};
    // The result is ignored. Without an EDID the name stays all zeros, and the engine is made
    // under an empty name.
    GetPnPId(name);
    // The previous engine goes when nothing else holds it.
    m_colorMath = makeColorMath(name);
    const int result = m_colorMath->Init(mode);
    // The mode is stored even when Init fails. The engine counts as ready only when Init returns
    // nonzero.
    m_colorMathReady = result != 0;
    // Every family names the display's own device: an engine without a name would send its gamma
    // ramps to the first display, whichever this one is.
    m_colorMath->SetDeviceName(DeviceName());
    return result;
}

int CVendorDisplay::GetVendorInfo(void* buffer, int length)
{
    if (!buffer)
        return 0;
    // A buffer that is too short is cleared, and 1 is still returned: with a 40-byte block and a
    // `length` of 16, the result is 16 zero bytes. A negative length clears nothing.
    if (length < vendorBlockSize())
        std::memset(buffer, 0, static_cast<size_t>(std::max(length, 0)));
    else
        std::memcpy(buffer, vendorBlock(), static_cast<size_t>(vendorBlockSize()));
    return 1;
}

int CVendorDisplay::SetVendorInfo(const void* block, int length)
{
    // A shorter block would leave part of the display's stale.
    if (!block || length < vendorBlockSize())
        return 0;
    // Only `vendorBlockSize()` bytes are taken, so with a `length` of 100 and a 40-byte block,
    // only the first 40 bytes are used.
    std::memcpy(vendorBlock(), block, static_cast<size_t>(vendorBlockSize()));
    return 1;
}
