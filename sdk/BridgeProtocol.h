#pragma once
// The bytes between the USB-to-I2C bridge driver and the bridge service, and the bridge record
// a linked display keeps: each layout in one place, little-endian, with its size checked.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One monitor behind a bridge, as the driver found it; also the bridge block of the display
// the driver links to that monitor.
struct sBridgeInfo {
    std::int32_t deviceNumber;  // the monitor device's position among the present ones, plus 1
    std::int32_t bridgeNumber;  // 1 to the bridge count
    std::int32_t present;       // 1
    char pnpText[32];           // "%s%02X%02X" of the EDID: manufacturer letters and product code
    char serialText[32];        // the EDID's serial descriptor, empty when it has none
    unsigned char edid[128];    // the EDID base block
    std::int32_t spare;
};
static_assert(sizeof(sBridgeInfo) == 208, "the bridge record is 208 bytes");
static_assert(offsetof(sBridgeInfo, pnpText) == 12 && offsetof(sBridgeInfo, serialText) == 44 &&
                  offsetof(sBridgeInfo, edid) == 76 && offsetof(sBridgeInfo, spare) == 204,
              "the bridge record keeps its field offsets");

// At most this many bridges are served.
inline constexpr int kMaxBridges = 8;
// The longest reply a DDC/CI Table Read can give: address, length, opcode, offset, 32 data
// bytes, checksum.
inline constexpr DWORD kTableReadReplyMax = 38;

// The write pipe's request: int32 0, bridge, 0, n, then the n bytes.
std::vector<unsigned char> BridgeWriteRequest(int bridge, const unsigned char* bytes, int length);
// The read pipe's request: int32 `address` (0, or 0x6F to name the DDC/CI read address),
// bridge, the length wanted, 0.
std::vector<unsigned char> BridgeReadRequest(int bridge, int length, int address);

// The bridge count of the service's reply to "EnumDisplays": its decimal digits, 0 to 8;
// anything else (no digits, other characters, more than 8) is 0.
int ParseBridgeCount(const char* reply, DWORD size);

// The DDC/CI Table Read of table 0xA0 from offset 0, with its checksum, that asks a bridge for
// its identity.
inline constexpr unsigned char kBridgeIdentityRequest[7] = {0x51, 0x84, 0xE2, 0xA0, 0x00, 0x00, 0xF9};
// The identity text of a bridge's Table Read reply: at most 11 characters from byte 5, up to
// the first zero. False unless the reply is a whole, well-formed Table Read reply (source
// 0x6E, length flag, opcode 0xE4, checksum) with a text that is not empty.
bool ReadBridgeIdentity(const unsigned char* reply, DWORD size, std::string& identity);
// Whether a bridge with this identity serves the monitor with this EDID serial text: both are
// non-empty and one begins with the other.
bool BridgeServesSerial(const std::string& identity, const std::string& serial);

// Whether the PnP text names one of the bridge monitor models ("HWP26F2" to "HWP26F5").
bool IsBridgeMonitorModel(const char* pnpText);
