#pragma once
// What the main dialog's page methods do with the older colour profiles of one mode: the
// sliders, the profile list and its names. Main thread.
#include <SaveAnswer.h>

#include <windows.h>

#include <string>

namespace VMK {

// {"name":..., "supported":1, "value":..., "min":..., "max":...} of the slider `name` (any
// case: brightness, gamma, contrast, red, green, blue) in the profile of `mode`, the name
// written back as the page passed it.
std::wstring SliderText(const std::wstring& name, DWORD mode);
// Puts `value` into the field the slider's name selects and saves the profile of `mode`; refused
// when the profile could not be stored (a name that selects no slider changes nothing).
SaveAnswer StoreSliderValue(const std::wstring& name, int value, DWORD mode);
// {"profiles": ["a","b"]}: the user profiles of `mode` in the registry's order.
std::wstring ProfileListText(DWORD mode);
// Deletes the user profiles named in the comma-separated list (empty pieces skipped); only
// keys directly below the mode's key go. Refused with the registry's reason of the first
// profile that stays (one already gone is no refusal).
SaveAnswer DeleteProfiles(DWORD mode, const std::wstring& names);
// Saves the mode's current values under `name` (cut to a profile name's length), answering as
// ColorProfile::write().
SaveAnswer SaveProfileAs(DWORD mode, const std::wstring& name);

} // namespace VMK
