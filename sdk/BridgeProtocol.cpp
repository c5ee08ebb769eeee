/*
 * Builds the 16-byte little-endian headers for the bridge driver's write and read pipes, and
 * checks what comes back from the bridge service and its bridges. The service's "EnumDisplays"
 * reply gives the bridge count as one or two decimal digits. A bridge's identity comes from a
 * DDC/CI Table Read reply, which is accepted only whole and with a matching checksum.
 * BridgeServesSerial then ties that identity to a monitor by its EDID serial text.
 */
#include "BridgeProtocol.h"

#include <algorithm>

namespace {

void AppendInt32(std::vector<unsigned char>& bytes, std::uint32_t value)
{
    // Low byte first, so 0x01020304 is appended as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<unsigned char>(value >> shift));
}

std::vector<unsigned char> Header(std::uint32_t first, std::uint32_t bridge, std::uint32_t third, std::uint32_t fourth)
{
    std::vector<unsigned char> bytes;
    bytes.reserve(16);
    for (std::uint32_t value : {first, bridge, third, fourth})
        AppendInt32(bytes, value);
    return bytes;
}

constexpr unsigned char kReplySource = 0x6E;
constexpr unsigned char kLengthFlag = 0x80;
constexpr unsigned char kTableReadReply = 0xE4;
constexpr unsigned char kReplyChecksumSeed = 0x50;
constexpr size_t kIdentityStart = 5;
constexpr size_t kIdentityMax = 11;

} // namespace

std::vector<unsigned char> BridgeWriteRequest(int bridge, const unsigned char* bytes, int length)
{
    // The fourth word carries the payload's length, and the payload follows the header, so 3 bytes
    // make a 19-byte request.
    std::vector<unsigned char> request = Header(0, static_cast<std::uint32_t>(bridge), 0, static_cast<std::uint32_t>(length));
    request.insert(request.end(), bytes, bytes + length);
    return request;
}

std::vector<unsigned char> BridgeReadRequest(int bridge, int length, int address)
{
    // The address leads the read header, and the third word is the length wanted.
    return Header(static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(bridge),
                  static_cast<std::uint32_t>(length), 0);
}

int ParseBridgeCount(const char* reply, DWORD size)
{
    DWORD length = 0;
    // The scan is bounded by `size`, so a reply without a terminator is never read past its end.
    while (length < size && reply[length] != '\0')
        ++length;
    // Only one or two digits are allowed, so "123" is refused here and the count cannot overflow.
    if (length == 0 || length > 2)
        return 0;
    int count = 0;
    for (DWORD i = 0; i < length; ++i) {
        if (reply[i] < '0' || reply[i] > '9')
            return 0;
        count = count * 10 + (reply[i] - '0');
    }
    // "07" gives 7; "12" gives 12, which is above kMaxBridges, so it is answered as 0.
    return count <= kMaxBridges ? count : 0;
}

bool ReadBridgeIdentity(const unsigned char* reply, DWORD size, std::string& identity)
{
    identity.clear();
    if (size < 3 || reply[0] != kReplySource || !(reply[1] & kLengthFlag))
        return false;
    // The low seven bits are the payload's length: 0x84 gives 4.
    const size_t payload = reply[1] & 0x7F;
    // Opcode and offset, then the text; the checksum follows the payload.
    if (payload < 3 || payload + 3 > size || reply[2] != kTableReadReply)
        return false;
    // The seeded XOR covers bytes 0 to payload+1 and is checked against the next byte; with
    // payload 4, bytes 0 to 5 are checked against byte 6.
    unsigned char check = kReplyChecksumSeed;
    for (size_t i = 0; i < payload + 2; ++i)
        check ^= reply[i];
    if (check != reply[payload + 2])
        return false;
    // Reading stops at the payload's end or after 11 characters: payload 4 gives end 6, so only
    // byte 5 can be read.
    const size_t end = std::min(kIdentityStart + kIdentityMax, payload + 2);
    for (size_t i = kIdentityStart; i < end && reply[i] != 0; ++i)
        identity.push_back(static_cast<char>(reply[i]));
    return !identity.empty();
}

bool BridgeServesSerial(const std::string& identity, const std::string& serial)
{
    if (identity.empty() || serial.empty())
        return false;
    // A prefix in either direction is enough: identity "AB1" serves serial "AB12345", and serial
    // "AB" serves identity "AB1".
    return serial.starts_with(identity) || identity.starts_with(serial);
}

bool IsBridgeMonitorModel(const char* pnpText)
{
    // The comparison ignores case, and the whole text must match, so a longer PnP text never
    // matches.
    for (const char* model : {"HWP26F2", "HWP26F3", "HWP26F4", "HWP26F5"})
        if (_stricmp(pnpText, model) == 0)
            return true;
    return false;
}
