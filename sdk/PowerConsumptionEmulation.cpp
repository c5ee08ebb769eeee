/*
 * Keeps the emulated power-consumption record. recordKeyPath reads the key path from one runtime
 * setting, and EmulatePowerConsumptionWrite merges a single write into the stored 11-byte record.
 * For 0xEF it also saves the selected slot in a second runtime setting, which a later 0xF0 write
 * reads back, so an 0xEF write must come first for 0xF0 to find a slot.
 */
#include "PowerConsumptionEmulation.h"

#include "RegistryHelpers.h"
#include "RuntimeSettings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace {

constexpr size_t kRecordSize = 11;
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 5;
constexpr int kSettingCapacity = 260;

// The record's key; false while the setting holds no path.
bool recordKeyPath(std::string& path)
{
    char text[kSettingCapacity] = {};
    // An unreadable setting and an empty text both count as no path.
    if (!GetRuntimeString(kSettingPowerConsumptionRegPath, text, sizeof text) || !text[0])
        return false;
    path = text;
    return true;
}

} // namespace

bool PowerConsumptionEmulationConfigured()
{
    std::string path;
    return recordKeyPath(path);
}

bool EmulatePowerConsumptionWrite(const char* pnpId, int code, int value)
{
    std::string path;
    if (!pnpId || !recordKeyPath(path))
        return false;
    int slot = 0;
    if (code == 0xF0) {
        char pointer[kSettingCapacity] = {};
        if (!GetRuntimeString(kSettingPowerConsumptionTablePointer, pointer, sizeof pointer))
            return false;
        // The slot is the code of the pointer's first character; an empty pointer gives 0, which
        // the range check refuses.
        slot = static_cast<unsigned char>(pointer[0]);
        if (slot < kFirstSlot || slot > kLastSlot)
            return false; // bytes 2k-1 and 2k would lie outside the record
    } else if (code != 0xEF) {
        return false;
    }
    ScopedRegKey key;
    if (key.Create(HKEY_CURRENT_USER, path.c_str(), KEY_ALL_ACCESS) != ERROR_SUCCESS)
        return false;
    std::array<unsigned char, kRecordSize> record{};
    std::vector<unsigned char> stored;
    if (ReadRegistryBytes(key.get(), pnpId, stored) == ERROR_SUCCESS)
        std::copy_n(stored.begin(), std::min(stored.size(), record.size()), record.begin());
    if (code == 0xEF) {
        record[0] = static_cast<unsigned char>(value >> 8);
    } else {
        // For example slot 3 with value 0x1234 puts 0x12 in byte 5 and 0x34 in byte 6.
        record[2 * slot - 1] = static_cast<unsigned char>(value >> 8);
        record[2 * slot] = static_cast<unsigned char>(value);
    }
    if (RegSetValueExA(key.get(), pnpId, 0, REG_BINARY, record.data(), kRecordSize) != ERROR_SUCCESS)
        return false;
    // Saved only after the record is written, so a failed record write leaves the selected slot as
    // it was; 0xEF with 0x0203 stores 0x02 in byte 0 and selects slot 3.
    if (code == 0xEF) {
        // The slot is kept as the character whose code it is (slot 2 is "\x02", not "2").
        const char pointer[2] = {static_cast<char>(value & 0xFF), 0};
        return SetRuntimeString(kSettingPowerConsumptionTablePointer, pointer) == ERROR_SUCCESS;
    }
    return true;
}
