/*
 * Reads and writes one colour mode's profile for the main dialog's sliders, and lists and deletes
 * the mode's stored profiles. kSliders ties each slider name to a ColorProfile member by
 * pointer-to-member, together with the range reported to the page. Each call loads the mode's
 * profile afresh, changes at most one field or its name, and writes it back; listing and deleting
 * act directly on the registry keys under the mode's path.
 */
#include "LegacyProfilePages.h"

#include "profiles/ColorProfile.h"
#include "profiles/ProfileKey.h"
#include "viewmodels/JsonHelper.h"

#include <RegistryKey.h>
#include <Utf16Le.h>

#include <cstdio>
#include <vector>

namespace VMK {
namespace {

// A registry key name is at most 255 characters; the buffer holds one more.
constexpr DWORD kLongestKeyName = 256;

// The field of `profile` the slider's name selects, with the slider's range.
struct Slider {
    const wchar_t* name;
    int32_t ColorProfile::*field;
    int minimum;
    int maximum;
};
// Names are matched without regard to case, so "Gamma" selects gamma with range -15 to 15.
constexpr Slider kSliders[] = {
    {L"brightness", &ColorProfile::brightness, 0, 100}, {L"gamma", &ColorProfile::gamma, -15, 15},
    {L"contrast", &ColorProfile::contrast, -20, 20},    {L"red", &ColorProfile::red, -30, 30},
    {L"green", &ColorProfile::green, -30, 30},          {L"blue", &ColorProfile::blue, -30, 30},
};

const Slider* sliderNamed(const std::wstring& name)
{
    for (const Slider& slider : kSliders) {
        if (lstrcmpiW(name.c_str(), slider.name) == 0)
            return &slider;
    }
    return nullptr;
}

// The profile is cleared before load reads the mode, so it starts from clear()'s values.
ColorProfile profileOf(DWORD mode)
{
    ColorProfile profile;
    profile.clear();
    profile.load(static_cast<int32_t>(mode));
    return profile;
}

} // namespace

// An unknown name reports value 100 with range 0 to 100. A known one gives, for example, {
// "name":"gamma", "supported":1, "value": 3, "min":-15, "max":15 }. The value is not clamped to
// the range.
std::wstring SliderText(const std::wstring& name, DWORD mode)
{
    const ColorProfile profile = profileOf(mode);
    int value = 100;
    int minimum = 0;
    int maximum = 100;
    if (const Slider* slider = sliderNamed(name)) {
        value = profile.*(slider->field);
        minimum = slider->minimum;
        maximum = slider->maximum;
    }
    wchar_t numbers[96] = {};
    std::swprintf(numbers, std::size(numbers), L", \"supported\":1, \"value\": %d, \"min\":%d, \"max\":%d }\n", value,
                  minimum, maximum);
    return L"{ \"name\":" + JsonHelper::quote(name) + numbers;
}

// An unknown name answers written() without writing anything; a known one stores value without
// checking it against the slider's range.
SaveAnswer StoreSliderValue(const std::wstring& name, int value, DWORD mode)
{
    const Slider* slider = sliderNamed(name);
    if (!slider)
        return SaveAnswer::written();
    ColorProfile profile = profileOf(mode);
    profile.*(slider->field) = value;
    return profile.write();
}

// Enumeration stops at the first failure, the end of the list included. A key that cannot be
// opened gives {"profiles": []}.
std::wstring ProfileListText(DWORD mode)
{
    std::wstring list;
    const RegistryKey key =
        RegistryKey::open(HKEY_CURRENT_USER, ProfileModeKeyPath(static_cast<int32_t>(mode)), KEY_ENUMERATE_SUB_KEYS);
    for (DWORD index = 0; key.valid(); ++index) {
        wchar_t name[kLongestKeyName + 1] = {};
        // Reset on each pass, because RegEnumKeyExW replaces it with the length of the name it
        // read.
        DWORD length = kLongestKeyName;
        if (RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        if (!list.empty())
            list += L",";
        list += JsonHelper::quote(std::wstring(name, length));
    }
    return L"{\"profiles\": [" + list + L"]}";
}

// The names are split at commas, and empty pieces are skipped: "a,,b" deletes a and b. A key that
// is already gone counts as deleted, and only the first other error is kept, while the remaining
// names are still tried.
SaveAnswer DeleteProfiles(DWORD mode, const std::wstring& names)
{
    SaveAnswer answer = SaveAnswer::written();
    size_t start = 0;
    while (start <= names.size()) {
        size_t comma = names.find(L',', start);
        if (comma == std::wstring::npos)
            comma = names.size();
        const std::wstring name = names.substr(start, comma - start);
        // A backslash would reach a key further down than the mode's own profiles.
        if (!name.empty() && name.find(L'\\') == std::wstring::npos) {
            const LSTATUS status =
                RegDeleteKeyW(HKEY_CURRENT_USER, ProfileUserKeyPath(static_cast<int32_t>(mode), name).c_str());
            if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND && answer.isWritten())
                answer = SaveAnswer::refused(static_cast<DWORD>(status));
        }
        start = comma + 1;
    }
    return answer;
}

// The mode's current values are saved under the new name, cut to kMaxNameLength UTF-16 units.
SaveAnswer SaveProfileAs(DWORD mode, const std::wstring& name)
{
    ColorProfile profile = profileOf(mode);
    profile.name = CutToUtf16Units(name, ColorProfile::kMaxNameLength);
    return profile.write();
}

} // namespace VMK
