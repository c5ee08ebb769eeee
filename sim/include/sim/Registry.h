#pragma once
// The machine's registry: the machine hive (HKEY_LOCAL_MACHINE) and the user's hive
// (HKEY_CURRENT_USER), kept in one file below the machine's root so that the program's settings
// survive a restart. It is seeded from the <registry> section of the description on the first
// boot of a root. Every change is saved whole and atomically (a crash leaves the old registry
// or the new one); a lock file orders the read-modify-write cycles of several processes of one
// machine, and every read sees what another process saved last.
#include "sim/Machine.h"
#include "sim/RegistryKey.h"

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
    // Calls writer with the root key; when it answers true (it changed something) the registry
    // is saved before modify returns. Answers whether a change was saved; when saving fails
    // the change is dropped.
    bool modify(const std::function<bool(RegistryKey& root)>& writer);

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
    void loadIfChanged();
    bool save();
    void seed(Machine& machine);

    Machine& machine_;
    std::filesystem::path file_;
    std::filesystem::path lockFile_;
    std::mutex mutex_;
    RegistryKey root_;
    // Identity of the file the cached tree came from (inode, modification time, size).
    struct Stamp {
        uint64_t inode = 0;
        int64_t modifiedNs = 0;
        uint64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::optional<Stamp> loaded_;
    // nullopt when the file cannot be looked at.
    std::optional<Stamp> stampOf() const;
};

} // namespace sim
