#pragma once
// The machine's registry: the machine hive (HKEY_LOCAL_MACHINE) and the user's hive
// (HKEY_CURRENT_USER), kept below the machine's root so that the program's settings survive a
// restart. It is seeded from the <registry> section of the description on the first boot of a
// root. The registry lives in a snapshot (registry.dat) and a journal of the changes made since
// (registry.log): a change appends its records to the journal, so that saving it costs what it
// changed, and once the journal outgrows the snapshot the whole registry is written anew (written
// beside and renamed over, so a crash leaves the old snapshot or the new one; a change cut short
// in the journal is dropped whole). A lock file orders the read-modify-write cycles of several
// processes of one machine, and every read sees what another process saved last.
#include "sim/Machine.h"
#include "sim/RegistryChanges.h"
#include "sim/RegistryKey.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

class Registry : public Component {
public:
    // Names of the hives under the root key.
    static constexpr std::wstring_view kLocalMachine = L"HKEY_LOCAL_MACHINE";
    static constexpr std::wstring_view kCurrentUser = L"HKEY_CURRENT_USER";

    explicit Registry(Machine& machine);

    // Calls reader with the root key (its sub-keys are the hives) as the registry is now.
    void read(const std::function<void(const RegistryKey& root)>& reader);
    // Calls writer with the root key and a record of what it changes, which it fills as it goes;
    // when it answers true (it changed something) the records are saved before change returns.
    // Answers whether a change was saved; when saving fails the change is dropped.
    bool change(const std::function<bool(RegistryKey& root, RegistryChanges& changes)>& writer);
    // The same for a writer that does not say what it changed: the whole registry is saved. For
    // the machine's own changes at boot and at a display change, not for a program's calls.
    bool modify(const std::function<bool(RegistryKey& root)>& writer);

    // Test switch: while set, no change is saved, as on a full disk or a hive that cannot be
    // written; the calls that change the registry fail with ERROR_CANTWRITE and it stays as it was.
    void refuseChanges(bool refuse) { refuseChanges_ = refuse; }

    // A fresh key id (see RegistryKey::id) and the machine's time as a FILETIME.
    uint64_t newKeyId();
    uint64_t now() const;

    // Test helper: the value at "HKEY_CURRENT_USER\Software\...", also "HKCU\" and "HKLM\".
    std::optional<RegistryValue> value(std::wstring_view keyPath, std::wstring_view name);

    // Value data in Windows' layout from the text form of the description: REG_SZ and
    // REG_EXPAND_SZ text, REG_MULTI_SZ lines, REG_DWORD/REG_QWORD numbers (decimal or 0x...),
    // REG_BINARY hexadecimal bytes. nullopt when the text does not fit the type.
    static std::optional<std::vector<uint8_t>> dataFromText(uint32_t type, const std::vector<std::wstring>& lines);
    static std::optional<uint32_t> typeFromName(std::string_view name);

private:
    // Identity of a file as last seen (inode, modification time, size).
    struct Stamp {
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
        uint64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    // How much of the journal the tree in memory holds.
    struct JournalState {
        uint64_t inode = 0;     // the journal file read; 0 when none was
        bool matches = false;   // its header names the snapshot the tree came from
        uint64_t end = 0;       // where its whole entries that the tree holds end
        uint64_t fileSize = 0;  // its size when last looked at: more than `end` is a damaged tail
    };

    // Brings the tree up to what the files hold now: the snapshot again when it was replaced,
    // else only the journal's entries added since the last look. mutex_ and the lock file held.
    void loadIfChanged();
    bool loadSnapshot(const Stamp& stamp);
    // False when the tree holds entries of a journal that is gone: the snapshot must be read again.
    bool readJournal();
    void reloadFromDisk();
    // Appends one change's records to the journal, starting a journal for the snapshot first when
    // there is none; the lock file held exclusively.
    bool appendToJournal(const std::vector<uint8_t>& records);
    // Writes the whole tree as a new snapshot with an empty journal.
    bool save();
    void seed(Machine& machine);
    static std::optional<Stamp> stampOf(const std::filesystem::path& file);

    Machine& machine_;
    std::filesystem::path file_;
    std::filesystem::path journalFile_;
    std::filesystem::path lockFile_;
    std::mutex mutex_;
    RegistryKey root_;
    std::optional<Stamp> loaded_; // the snapshot the tree came from; nullopt when none could be read
    uint64_t tag_ = 0;            // that snapshot's tag, which its journal's header repeats
    uint64_t snapshotSize_ = 0;
    JournalState journal_;
    std::atomic<bool> refuseChanges_{false};
};

} // namespace sim
