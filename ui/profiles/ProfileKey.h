#pragma once
// Where a colour profile lives in the user hive, and its values in their stored form.
#include <RegistryKey.h>

#include <cstdint>
#include <string>

namespace VMK {

// "<product key>\Profiles\<mode>": the mode's own profile (empty or built-in name).
std::wstring ProfileModeKeyPath(int32_t mode);
// The mode's key, "\" and the name: a user profile.
std::wstring ProfileUserKeyPath(int32_t mode, const std::wstring& name);

// A REG_DWORD of four bytes into `field`; a missing value or one of another type or size
// leaves the field as it was.
void ReadProfileNumber(const RegistryKey& key, const wchar_t* valueName, int32_t& field);
// The registry's status of the write.
LSTATUS WriteProfileNumber(const RegistryKey& key, const wchar_t* valueName, int32_t field);

// The REG_SZ "Name" into `name`, at most `maxUnits` UTF-16 units, whether or not it was stored
// with its terminator; a missing value or one of another type leaves the name as it was.
void ReadProfileName(const RegistryKey& key, std::wstring& name, size_t maxUnits);
// "Name" with its terminator in at most `maxUnits` UTF-16 units (a longer name is cut); the
// registry's status of the write.
LSTATUS WriteProfileName(const RegistryKey& key, const std::wstring& name, size_t maxUnits);

} // namespace VMK
