#pragma once
// The main dialog's older colour profiles: named groups of colour-space, brightness, contrast,
// gamma and RGB values kept per mode under the product key in the user hive, six of them built
// in, and exchanged with other installations as XML files. A plain record that the dialog's
// page methods fill and save in place; every call runs on the main thread.
#include <SaveAnswer.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace VMK {

class ColorProfile {
public:
    // A name takes at most this many UTF-16 units in the record and in a profile key's name.
    static constexpr size_t kMaxNameLength = 149;
    // Modes the pages offer, and so the only ones whose profiles can be listed and deleted.
    static constexpr int32_t kFirstMode = 0;
    static constexpr int32_t kLastMode = 7;

    std::wstring name;       // empty or a built-in name: the profile kept in the mode's own key
    int32_t colorSpace = 0;
    int32_t mode = 0;        // the group the profile belongs to; the built-in profiles use 0 to 5
    int32_t red = 0;
    int32_t green = 0;
    int32_t blue = 0;
    int32_t brightness = 0;  // kept in the registry only, never in a profile file
    int32_t contrast = 0;
    int32_t gamma = 0;

    // Empty name, every number 0.
    void clear();
    // Exact, case-sensitive match with one of the six built-in names.
    static bool isBuiltInName(const std::wstring& candidate);

    // The user profiles a mode keeps. An export of them all is then a file of 17,001 nodes that
    // an import takes whole.
    static constexpr size_t kMostProfilesPerMode = 1000;
    // Whether a profile of that mode and name can be saved: the mode's own, one the mode holds
    // already, or a new one while the mode keeps fewer than kMostProfilesPerMode.
    static bool hasRoomFor(int32_t mode, const std::wstring& name);

    // The refusal of a new name in a mode that keeps kMostProfilesPerMode profiles already.
    static constexpr DWORD kModeFullError = ERROR_NOT_ENOUGH_QUOTA;
    // Writes the record to its key. Refused, and nothing written, when the name holds a backslash
    // (ERROR_INVALID_NAME: it would make nested keys that no page can list or delete), when its
    // mode has no room for it (kModeFullError), or with the registry's reason when the key cannot
    // be written.
    SaveAnswer write() const;
    // write(), answering whether the record was written; the reason of a refusal is left as the
    // thread's last error.
    [[nodiscard]] bool save() const;
    // Reads the profile of `mode` that the record's name selects. For the mode's own key, the
    // built-in profiles whose keys are missing are made first; false when the key still cannot
    // be opened. A user profile that is not there is logged and leaves the record as it was.
    bool load(int32_t mode);
    // The mode's own profile, with the values (not the name) of the user profile `profileName`.
    void loadNamed(int32_t mode, const std::wstring& profileName);
    // Takes the built-in values of the record's mode (brightness stays) and saves them; false
    // when the mode has no built-in profile.
    bool applyBuiltIn();

    // What an import took, and what it did not take and why.
    struct ImportCounts {
        bool profileFile = false; // the file's root is a profile file's
        size_t saved = 0;         // profiles written to their keys
        size_t skipped = 0;       // beyond the first kMaxImportedProfiles, or with no room in their mode
        size_t refused = 0;       // the settings store did not take them
    };
    // Saves the profiles of a profile file to the key its own mode and name select, skipping
    // those that could never be listed (a mode outside kFirstMode..kLastMode, a backslash in the
    // name). Only the first kMaxImportedProfiles profiles of a file are taken, each while its
    // mode has room; `counts`, when given, receives what was taken and what was not.
    // False, and nothing written, when the file is missing, unreadable or not XML; true for any
    // XML file, one of another kind too (then nothing is taken). Uses the record as its working
    // record.
    [[nodiscard]] bool importFile(const std::wstring& path, ImportCounts* counts = nullptr);
    // More profiles than any page lists in a useful way; a file with more is someone else's
    // data, and taking all of it would keep the dialog busy for as long as it holds.
    static constexpr size_t kMaxImportedProfiles = 1000;
    // Writes the profiles of `mode` named in the comma-separated `names` to a profile file that
    // replaces `path` only once it is whole; false, and nothing written, for more names than a
    // mode keeps, as an import would not take them all. Uses the record as its working record.
    [[nodiscard]] bool exportFile(int32_t mode, const std::wstring& path, const std::wstring& names);
};

} // namespace VMK
