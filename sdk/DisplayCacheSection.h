#pragma once
// The display cache that the SDK keeps in named shared memory, one record per monitor, shared
// with every process that initialises the display system under the same application name.
// The layout is fixed (little-endian, exact offsets); texts are 8-bit and NUL-terminated within
// their fields, but a reader never relies on that.
#include <cstddef>
#include <cstdint>

// One VCP code of a capabilities string in the record's tables.
struct sCapEntry {
    std::int32_t kind;       // 0: the code has a value list; 1: it has none
    std::int32_t code;       // the VCP code
    std::int32_t values[32]; // the listed values in order, the rest 0
};
static_assert(sizeof(sCapEntry) == 136, "sCapEntry is a 136-byte record");

inline constexpr int kCapTableEntries = 255;

struct sDisplayCacheEntry {
    std::uint8_t reserved0[4];
    char manufacturerName[50];
    std::uint8_t reserved54[2];
    std::uint8_t ddcUsable;                // DDC/CI can be used
    std::uint8_t reserved57[7];
    std::int32_t displayPort;              // DisplayPort of the display
    char driverText[32];                   // the driver text given to the enumeration
    std::uint8_t edid[128];                // the EDID base block
    std::uint8_t spareFlag;
    std::uint8_t edidRevision;             // the EDID's own revision; byte 19 of `edid` may say 3 for 4
    char spareText230[60];
    char adapterDeviceName[60];
    std::uint8_t enumerated;
    std::uint8_t placeholder;              // reserved by the enumeration without a monitor
    char spareText352[100];
    char vcpVersionText[50];
    char displayControllerText[100];
    char firmwareVersionText[50];
    char adapterDescription[300];
    char adapterDeviceId[500];
    char monitorDeviceName[100];
    char monitorDescription[300];
    std::uint8_t reserved1852[16];
    char capsProtocol[20];
    char capsModel[20];
    char capsType[8];
    char capsMccsVersion[20];
    char capsMpuVersion[10];
    char capsAssetEeprom[10];
    char capsWindowsCertification[12];
    std::uint8_t capsFetched;
    std::uint8_t capsParsed;
    std::uint8_t capsZeroCodeListed;       // the last parse met VCP code 00
    std::uint8_t reserved1971;
    std::int32_t capsLength;               // the text's length plus its terminator
    std::int32_t capsFailedFetches;
    std::int32_t capsParseAttempted;
    char capsText[1024];
    sCapEntry discreteTable[kCapTableEntries];   // codes with a value list
    sCapEntry continuousTable[kCapTableEntries]; // codes without one
    std::uint8_t reserved72368[34680];
};

static_assert(sizeof(sDisplayCacheEntry) == 107048, "a display's cache record is 107048 bytes");
static_assert(offsetof(sDisplayCacheEntry, manufacturerName) == 4 && offsetof(sDisplayCacheEntry, ddcUsable) == 56 &&
                  offsetof(sDisplayCacheEntry, displayPort) == 64 && offsetof(sDisplayCacheEntry, driverText) == 68 &&
                  offsetof(sDisplayCacheEntry, edid) == 100 && offsetof(sDisplayCacheEntry, spareFlag) == 228 &&
                  offsetof(sDisplayCacheEntry, edidRevision) == 229 &&
                  offsetof(sDisplayCacheEntry, spareText230) == 230 &&
                  offsetof(sDisplayCacheEntry, adapterDeviceName) == 290 &&
                  offsetof(sDisplayCacheEntry, enumerated) == 350 && offsetof(sDisplayCacheEntry, placeholder) == 351 &&
                  offsetof(sDisplayCacheEntry, spareText352) == 352 &&
                  offsetof(sDisplayCacheEntry, vcpVersionText) == 452 &&
                  offsetof(sDisplayCacheEntry, displayControllerText) == 502 &&
                  offsetof(sDisplayCacheEntry, firmwareVersionText) == 602 &&
                  offsetof(sDisplayCacheEntry, adapterDescription) == 652 &&
                  offsetof(sDisplayCacheEntry, adapterDeviceId) == 952 &&
                  offsetof(sDisplayCacheEntry, monitorDeviceName) == 1452 &&
                  offsetof(sDisplayCacheEntry, monitorDescription) == 1552,
              "the record's identity fields keep their offsets");
static_assert(offsetof(sDisplayCacheEntry, capsProtocol) == 1868 && offsetof(sDisplayCacheEntry, capsModel) == 1888 &&
                  offsetof(sDisplayCacheEntry, capsType) == 1908 &&
                  offsetof(sDisplayCacheEntry, capsMccsVersion) == 1916 &&
                  offsetof(sDisplayCacheEntry, capsMpuVersion) == 1936 &&
                  offsetof(sDisplayCacheEntry, capsAssetEeprom) == 1946 &&
                  offsetof(sDisplayCacheEntry, capsWindowsCertification) == 1956 &&
                  offsetof(sDisplayCacheEntry, capsFetched) == 1968 &&
                  offsetof(sDisplayCacheEntry, capsParsed) == 1969 &&
                  offsetof(sDisplayCacheEntry, capsZeroCodeListed) == 1970 &&
                  offsetof(sDisplayCacheEntry, capsLength) == 1972 &&
                  offsetof(sDisplayCacheEntry, capsFailedFetches) == 1976 &&
                  offsetof(sDisplayCacheEntry, capsParseAttempted) == 1980 &&
                  offsetof(sDisplayCacheEntry, capsText) == 1984 &&
                  offsetof(sDisplayCacheEntry, discreteTable) == 3008 &&
                  offsetof(sDisplayCacheEntry, continuousTable) == 37688 &&
                  offsetof(sDisplayCacheEntry, reserved72368) == 72368,
              "the record's capabilities fields keep their offsets");

inline constexpr int kDisplayCacheRecords = 9;

struct sDisplayCacheSection {
    sDisplayCacheEntry records[kDisplayCacheRecords]; // by display index
    std::int32_t reserved963432;
    std::int32_t displayCount;
    std::int32_t adapterCount;
    std::int32_t cacheValid; // readers test the low byte
    std::int32_t reserved963448;
};

static_assert(sizeof(sDisplayCacheSection) == 963452, "the display cache section is 963452 bytes");
static_assert(offsetof(sDisplayCacheSection, displayCount) == 963436 &&
                  offsetof(sDisplayCacheSection, adapterCount) == 963440 &&
                  offsetof(sDisplayCacheSection, cacheValid) == 963444,
              "the section's trailer keeps its offsets");
