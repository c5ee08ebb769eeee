/*
 * Keeps colour profiles in the user hive. A mode's own profile (empty or built-in name) lives in
 * the mode's key, and each user profile lives in a subkey named after it. write checks the name
 * and the mode's room, then creates the key and writes every value. load picks the key by the
 * record's name; when the mode key holds nothing yet, it first writes the missing built-in
 * profiles. Names are cut to kMaxNameLength before they become key names, so the room check and
 * the key written agree.
 */
#include "ColorProfile.h"

#include "ProfileKey.h"

#include <DebugPrint.h>
#include <Utf16Le.h>

#include <windows.h>


namespace VMK {
namespace {

struct BuiltInProfile {
    const wchar_t* name;
    int32_t mode;
    int32_t colorSpace;
    int32_t red;
    int32_t green;
    int32_t blue;
    int32_t gamma;
    int32_t contrast;
};

// Brightness is 0 in all of them.
constexpr BuiltInProfile kBuiltIns[] = {
    {L"sRGB", 0, 0, 0, 0, 0, 0, 0},
    {L"Designer", 1, 0, 0, 0, 0, 5, -2},
    {L"Gamer", 2, 4, 0, 0, 0, 0, 0},
    {L"Movie", 3, 3, 0, 0, 0, 0, 0},
    {L"Anti-Blue", 4, 7, 0, 0, -10, 0, 0},
    {L"Office", 5, 1, 0, 0, 0, 0, 0},
};

// "Name" holds the name and its terminator in at most 298 bytes of UTF-16.
constexpr size_t kStoredNameUnits = 298 / 2;

void copyBuiltIn(const BuiltInProfile& row, ColorProfile& profile)
{
    profile.name = row.name;
    profile.mode = row.mode;
    profile.colorSpace = row.colorSpace;
    profile.red = row.red;
    profile.green = row.green;
    profile.blue = row.blue;
    profile.gamma = row.gamma;
    profile.contrast = row.contrast;
}

// Any mode's key takes a built-in name: "Gamer" saved with mode 0 lands in mode 0's own key, not
// in a subkey.
bool usesModeKey(const std::wstring& name)
{
    return name.empty() || ColorProfile::isBuiltInName(name);
}

std::wstring keyPathOf(int32_t mode, const std::wstring& name)
{
    return usesModeKey(name) ? ProfileModeKeyPath(mode) : ProfileUserKeyPath(mode, name);
}

// A mode key without values was made only as the parent of user profiles saved or imported
// before the mode's own profile: it holds no profile yet.
bool holdsProfile(const RegistryKey& key)
{
    // Only values count: the subkeys of user profiles do not, and a key that cannot be opened
    // holds nothing.
    DWORD values = 0;
    return key.valid() && RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                                           nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
           values > 0;
}

RegistryKey openModeKey(int32_t mode)
{
    return RegistryKey::open(HKEY_CURRENT_USER, ProfileModeKeyPath(mode), KEY_READ);
}

// Only the modes whose own key holds no profile: a mode key that does holds what the user made
// of that profile, whichever mode's key was missing when this ran.
void createMissingBuiltIns()
{
    for (const BuiltInProfile& row : kBuiltIns) {
        if (holdsProfile(openModeKey(row.mode)))
            continue;
        ColorProfile profile;
        copyBuiltIn(row, profile);
        if (!profile.save())
            DebugPrint(L"ColorProfile: the built-in profile %ls of mode %d could not be stored\n", profile.name.c_str(),
                       static_cast<int>(profile.mode));
    }
}

void readValues(const RegistryKey& key, ColorProfile& profile)
{
    // Mode is not read: the record keeps the mode it was loaded for.
    ReadProfileNumber(key, L"ColorSpace", profile.colorSpace);
    ReadProfileNumber(key, L"Brightness", profile.brightness);
    ReadProfileNumber(key, L"Contrast", profile.contrast);
    ReadProfileNumber(key, L"Gamma", profile.gamma);
    ReadProfileNumber(key, L"Red", profile.red);
    ReadProfileNumber(key, L"Green", profile.green);
    ReadProfileNumber(key, L"Blue", profile.blue);
}

void reportMissingProfile()
{
    OutputDebugStringW(L"Unalbe to load file\n");
}

} // namespace

void ColorProfile::clear()
{
    *this = ColorProfile{};
}

bool ColorProfile::isBuiltInName(const std::wstring& candidate)
{
    for (const BuiltInProfile& row : kBuiltIns) {
        if (candidate == row.name)
            return true;
    }
    return false;
}

bool ColorProfile::hasRoomFor(int32_t mode, const std::wstring& name)
{
    // The name is cut as write cuts it, so a 200-unit name is checked under the 149-unit key name
    // it would be stored as.
    const std::wstring kept = CutToUtf16Units(name, kMaxNameLength);
    // Overwriting the mode's own profile or an existing user profile adds no key, so room is never
    // lacking for them.
    if (usesModeKey(kept) || RegistryKey::open(HKEY_CURRENT_USER, ProfileUserKeyPath(mode, kept), KEY_READ).valid())
        return true;
    const RegistryKey modeKey = openModeKey(mode);
    DWORD profiles = 0;
    // Counts the mode key's subkeys: with 999 a new name fits, and with 1000 it is refused. A
    // missing mode key means there are none yet; a failed query counts as full.
    return !modeKey.valid() ||
           (RegQueryInfoKeyW(modeKey.get(), nullptr, nullptr, nullptr, &profiles, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr) == ERROR_SUCCESS &&
            profiles < kMostProfilesPerMode);
}

bool ColorProfile::save() const
{
    const SaveAnswer answer = write();
    // Set on success too, when the answer carries ERROR_SUCCESS.
    SetLastError(answer.error);
    return answer.isWritten();
}

SaveAnswer ColorProfile::write() const
{
    if (name.find(L'\\') != std::wstring::npos)
        return SaveAnswer::refused(ERROR_INVALID_NAME);
    if (!hasRoomFor(mode, name))
        return SaveAnswer::refused(kModeFullError);
    LSTATUS status = ERROR_SUCCESS;
    const RegistryKey key = RegistryKey::create(HKEY_CURRENT_USER, keyPathOf(mode, CutToUtf16Units(name, kMaxNameLength)),
                                                KEY_ALL_ACCESS, status);
    if (!key.valid())
        return SaveAnswer::refused(static_cast<DWORD>(status));
    // The first value the registry refused gives the reason; the others are written all the same.
    const auto note = [&status](LSTATUS result) {
        if (status == ERROR_SUCCESS)
            status = result;
    };
    note(WriteProfileNumber(key, L"ColorSpace", colorSpace));
    note(WriteProfileNumber(key, L"Mode", mode));
    note(WriteProfileNumber(key, L"Brightness", brightness));
    note(WriteProfileNumber(key, L"Contrast", contrast));
    note(WriteProfileNumber(key, L"Gamma", gamma));
    note(WriteProfileNumber(key, L"Red", red));
    note(WriteProfileNumber(key, L"Green", green));
    note(WriteProfileNumber(key, L"Blue", blue));
    note(WriteProfileName(key, name, kStoredNameUnits));
    return SaveAnswer::of(status == ERROR_SUCCESS, static_cast<DWORD>(status));
}

bool ColorProfile::load(int32_t modeToRead)
{
    // Set first, so even a failed load leaves the record on the asked mode.
    mode = modeToRead;
    RegistryKey key;
    if (usesModeKey(name)) {
        key = openModeKey(mode);
        if (!holdsProfile(key)) {
            // Writes every missing built-in, not only this mode's. Modes 6 and 7 have no built-in
            // row, so a missing key of theirs stays missing and load answers false.
            createMissingBuiltIns();
            key = openModeKey(mode);
            if (!key.valid())
                return false;
        }
    } else {
        key = RegistryKey::open(HKEY_CURRENT_USER, ProfileUserKeyPath(mode, name), KEY_READ);
        if (!key.valid()) {
            reportMissingProfile();
            // Still true: only a mode key that cannot be opened gives false.
            return true;
        }
    }
    readValues(key, *this);
    // The stored name replaces the record's, limited to kMaxNameLength units.
    ReadProfileName(key, name, kMaxNameLength);
    return true;
}

void ColorProfile::loadNamed(int32_t modeToRead, const std::wstring& profileName)
{
    // Clearing empties the name, so load reads the mode's own key and makes the built-ins if they
    // are missing. The named profile's values then overlay it, while the name stays the one stored
    // in the mode's key.
    clear();
    load(modeToRead);
    const std::wstring path =
        profileName.empty() ? ProfileModeKeyPath(mode) : ProfileUserKeyPath(mode, profileName);
    const RegistryKey key = RegistryKey::open(HKEY_CURRENT_USER, path, KEY_READ);
    // Without the named key, the record keeps the mode's own values.
    if (!key.valid()) {
        reportMissingProfile();
        return;
    }
    readValues(key, *this);
}

bool ColorProfile::applyBuiltIn()
{
    for (const BuiltInProfile& row : kBuiltIns) {
        if (row.mode == mode) {
            // Brightness is not copied, and the name becomes the built-in one, so save writes to
            // the mode's own key.
            copyBuiltIn(row, *this);
            if (!save())
                DebugPrint(L"ColorProfile: the built-in values of mode %d could not be stored\n", static_cast<int>(mode));
            // True once the mode has a built-in row, whether or not the save succeeded.
            return true;
        }
    }
    return false;
}

} // namespace VMK
