/*
 * Declares fixed-layout records exchanged with the CUI server, each paired with a GUID that tells
 * the server which record it is given. The driver fills a record, passes its address and full size
 * to the server's get or set call, and reads the server's answer back from the same record. The
 * static_asserts pin each record's size and key offsets, so a field that is added, resized or
 * padded differently breaks the build instead of the exchange. The DDC driver uses the I2C and
 * MCCS records.
 */
#pragma once
// The records the Intel CUI drivers exchange with the CUI server, in the server's layout
// (little-endian; bytes not named are 0), with their GUIDs. The colour-space conversion record
// is sCuiCscData (color/ColorRecord.h).
#include <windows.h>

#include <cstddef>
#include <cstdint>

namespace IntelCui {

// {AD295110-93E4-4776-8710-93A72C92DA5A}
inline constexpr GUID kI2cGuid = {0xAD295110, 0x93E4, 0x4776, {0x87, 0x10, 0x93, 0xA7, 0x2C, 0x92, 0xDA, 0x5A}};
// {6AB2DFDE-DC65-449C-9714-AA43E3C66158}
inline constexpr GUID kMccsGuid = {0x6AB2DFDE, 0xDC65, 0x449C, {0x97, 0x14, 0xAA, 0x43, 0xE3, 0xC6, 0x61, 0x58}};
// {F64A0177-1CBC-46D8-9982-85FD1D59B9B1}
inline constexpr GUID kCscGuid = {0xF64A0177, 0x1CBC, 0x46D8, {0x99, 0x82, 0x85, 0xFD, 0x1D, 0x59, 0xB9, 0xB1}};
// {1CC2BB24-5D6F-4557-8BFB-830C4F4DA701}
inline constexpr GUID kColorGuid = {0x1CC2BB24, 0x5D6F, 0x4557, {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01}};
// {BC51E8BC-3A25-402E-9D20-4C3FC4E68BF2}
inline constexpr GUID kCloneGuid = {0xBC51E8BC, 0x3A25, 0x402E, {0x9D, 0x20, 0x4C, 0x3F, 0xC4, 0xE6, 0x8B, 0xF2}};
// {6D4C394C-D7F8-4123-8483-6B723C537414}
inline constexpr GUID kDisplayListGuid = {0x6D4C394C, 0xD7F8, 0x4123, {0x84, 0x83, 0x6B, 0x72, 0x3C, 0x53, 0x74, 0x14}};
// {C6978584-3908-457B-8CA6-02CF95857279}
inline constexpr GUID kGraphicsModesGuid = {0xC6978584, 0x3908, 0x457B, {0x8C, 0xA6, 0x02, 0xCF, 0x95, 0x85, 0x72, 0x79}};
// {CEB7E9C6-00BF-4985-BBF0-917D8FD9BB59}
inline constexpr GUID kViewModeGuid = {0xCEB7E9C6, 0x00BF, 0x4985, {0xBB, 0xF0, 0x91, 0x7D, 0x8F, 0xD9, 0xBB, 0x59}};
// {381ECED3-EFF1-4DF2-B560-6648E352B18E}
inline constexpr GUID kDualDisplayGuid = {0x381ECED3, 0xEFF1, 0x4DF2, {0xB5, 0x60, 0x66, 0x48, 0xE3, 0x52, 0xB1, 0x8E}};
// {AC8A94D8-1B95-4292-82BF-4064129B1622}
inline constexpr GUID kSoftwareLutGuid = {0xAC8A94D8, 0x1B95, 0x4292, {0x82, 0xBF, 0x40, 0x64, 0x12, 0x9B, 0x16, 0x22}};
// {6E746EAA-BDDE-4B18-AB4C-B37353DFFCA0}
inline constexpr GUID kHardwareLutGuid = {0x6E746EAA, 0xBDDE, 0x4B18, {0xAB, 0x4C, 0xB3, 0x73, 0x53, 0xDF, 0xFC, 0xA0}};

// Raw I2C to the monitor (write: operation 2, read: operation 1).
struct sCuiI2CData {
    std::uint32_t monitorId;
    std::uint32_t operation;
    // Payload bytes in data; on a read the server writes back how many it returned, which the
    // driver clamps to the record and the caller's buffer.
    std::uint32_t size;
    // The raw write puts the display's write address here and the host source byte in offset; the
    // no-checksum write takes the address from the message's first byte and leaves offset 0.
    std::uint32_t address;
    std::uint32_t offset;
    // Every I2C record the driver builds sets this to 1.
    std::uint32_t one;
    // The driver sets 2 (kFormWithChecksum) for raw writes, which end with their own checksum
    // byte, and for reads, and 1 (kFormAsGiven) for writes sent untouched.
    std::uint8_t form;
    // Starting at 25, 131 bytes end exactly at 156, so no tail padding follows when the largest
    // member alignment is 4.
    std::uint8_t data[131];
};
static_assert(sizeof(sCuiI2CData) == 156 && offsetof(sCuiI2CData, form) == 24 && offsetof(sCuiI2CData, data) == 25,
              "the I2C record is 156 bytes");

// MCCS lists and single reads.
struct sCuiMccsData {
    std::uint32_t operation;  // 8 list codes, 5 read one value, 9 list possible values
    // A handle from the server's OpenMccs, passed together with the monitor id.
    std::uint32_t handle;
    std::uint32_t monitorId;
    std::uint32_t code;
    // The driver sets 2 only for a single read (operation 5).
    std::uint32_t two;
    // Room offered in values; the driver passes 15, the array's length.
    std::uint32_t valueLimit;
    // After a read of the VCP version, the driver takes the version from these two bytes.
    std::uint8_t minor;
    std::uint8_t major;
    std::uint8_t reserved[2];
    // Entries the server filled, in codes for operation 8 or in values for operation 9; it comes
    // from the server, so the driver clamps it to the array length.
    std::uint32_t count;
    // 255 codes of 4 bytes from offset 32 end at 1052, where values begins; 15 more words give
    // 1112.
    std::uint32_t codes[255];
    std::uint32_t values[15];
};
static_assert(sizeof(sCuiMccsData) == 1112 && offsetof(sCuiMccsData, count) == 28 &&
                  offsetof(sCuiMccsData, codes) == 32 && offsetof(sCuiMccsData, values) == 1052,
              "the MCCS record is 1112 bytes");

// A source's current view mode.
struct sCuiViewMode {
    std::uint32_t size;
    // 40 UTF-16 units are 80 bytes after the 4-byte size, so mode lands at offset 84.
    std::uint16_t deviceName[40];  // UTF-16LE
    std::uint32_t mode;
    std::uint8_t reserved[32];
};
static_assert(sizeof(sCuiViewMode) == 120 && offsetof(sCuiViewMode, mode) == 84, "the view-mode record is 120 bytes");

struct sCuiDisplayDescriptor {
    std::uint32_t monitorId;
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t reserved[5];
    // left sits at offset 32: three words (12 bytes) plus five reserved words (20 bytes).
    std::uint32_t left, right, top, bottom;
    std::uint32_t reserved2[4];
};
static_assert(sizeof(sCuiDisplayDescriptor) == 64 && offsetof(sCuiDisplayDescriptor, left) == 32,
              "a display descriptor is 64 bytes");

// The clone configuration of the first two displays.
struct sCuiCloneConfig {
    std::uint32_t mode;  // 1 single display, 3 clone, 5 extended
    // Two 64-byte descriptors after the 4-byte mode give 132 bytes.
    sCuiDisplayDescriptor displays[2];
};
static_assert(sizeof(sCuiCloneConfig) == 132, "the clone configuration is 132 bytes");

struct sCuiDisplayListEntry {
    std::uint32_t kind;
    std::uint32_t value1;
    std::uint32_t value2;
};

struct sCuiDisplayList {
    std::uint32_t count;
    std::uint32_t reserved[2];
    // A 12-byte header plus 140 entries of 12 bytes gives 1692.
    sCuiDisplayListEntry entries[140];
};
static_assert(sizeof(sCuiDisplayList) == 1692, "the display list is 1692 bytes");

struct sCuiDualDisplayHalf {
    std::uint32_t size;
    std::uint16_t deviceName[40];  // UTF-16LE
    std::uint32_t kind;
    std::uint32_t value1;
    std::uint32_t one;
    std::uint32_t value;
    std::uint8_t reserved[20];
};
static_assert(sizeof(sCuiDualDisplayHalf) == 120 && offsetof(sCuiDualDisplayHalf, kind) == 84,
              "a dual-display half is 120 bytes");

struct sCuiDualDisplay {
    // Two 120-byte halves, each with kind at offset 84 after the size and 80-byte name.
    sCuiDualDisplayHalf halves[2];
};
static_assert(sizeof(sCuiDualDisplay) == 240, "the dual-display record is 240 bytes");

struct sCuiGraphicsMode {
    std::uint32_t width;
    std::uint32_t height;
    std::uint32_t refreshHz;
};

// The graphics modes the two displays share.
struct sCuiGraphicsModes {
    std::uint32_t three;
    std::uint32_t firstMonitorId;
    std::uint32_t secondMonitorId;
    std::uint32_t one;
    std::uint32_t count;
    // A 20-byte header, 1600 modes of 12 bytes and 8 reserved bytes give 19228.
    sCuiGraphicsMode modes[1600];
    std::uint8_t reserved[8];
};
static_assert(sizeof(sCuiGraphicsModes) == 19228 && offsetof(sCuiGraphicsModes, modes) == 20,
              "the graphics-mode record is 19228 bytes");

// Colour values: two sets of five.
struct sCuiColorData {
    std::uint32_t supported;
    std::uint32_t reserved;
    std::uint32_t monitorId;
    // Each set is four words followed by a fifth, so set1 spans offsets 12 to 31 and set0 spans 32
    // to 51.
    std::uint32_t set1[4];
    std::uint32_t set1Fifth;
    std::uint32_t set0[4];
    std::uint32_t set0Fifth;
    std::uint32_t reserved2[1];
};
static_assert(sizeof(sCuiColorData) == 56 && offsetof(sCuiColorData, set1) == 12 && offsetof(sCuiColorData, set0) == 32 &&
                  offsetof(sCuiColorData, set0Fifth) == 48,
              "the colour record is 56 bytes");

// The software 3D look-up table's header.
struct sCuiLutHeader {
    std::uint32_t operation;  // 1 read, 2 query and write
    std::uint32_t reserved[4];
    std::uint32_t field20;
    std::uint32_t field24;
    std::uint32_t reserved2[2];
    std::uint32_t dwLUTSize;
    std::uint32_t field40;
    std::uint32_t monitorId;
    std::uint32_t field48;
};
static_assert(sizeof(sCuiLutHeader) == 52 && offsetof(sCuiLutHeader, dwLUTSize) == 36 &&
                  offsetof(sCuiLutHeader, monitorId) == 44,
              "the software table's header is 52 bytes");

// The hardware 3D look-up table's header.
struct sCuiHwLutHeader {
    std::uint32_t operation;
    std::uint32_t reserved[3];
    std::uint32_t field16;
    std::uint32_t field20;
    std::uint32_t steps;
    std::uint32_t dataSize;
    std::uint32_t field32;
    std::uint32_t monitorId;
    std::uint32_t field40;
};
static_assert(sizeof(sCuiHwLutHeader) == 44 && offsetof(sCuiHwLutHeader, monitorId) == 36,
              "the hardware table's header is 44 bytes");

} // namespace IntelCui
