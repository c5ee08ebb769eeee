#pragma once
// The security descriptors of the machine's files and folders, where a program gave one (when
// it made the object or set its access list afterwards): self-relative, in Windows' layout, kept
// beside the disk (<root>/file-security/) so that every process of the machine sees them and
// they outlive a restart. An object without one inherits what its folder hands down; that rule,
// and the defaults of the disk's top folders, are the platform's (as Windows' are its own).
#include "sim/Machine.h"

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

class FileSecurity : public Component {
public:
    explicit FileSecurity(Machine& machine);

    // The SID of the machine's user, in Windows' layout: S-1-5-21 with three numbers of the
    // machine's own, then 1001, the first account made on a machine (as its processes' tokens say).
    std::vector<uint8_t> userSid() const;

    // The descriptor given to a full Windows path (compared without regard to case); nullopt
    // when it has none of its own.
    std::optional<std::vector<uint8_t>> descriptor(std::wstring_view path) const;
    bool setDescriptor(std::wstring_view path, const std::vector<uint8_t>& descriptor);
    // The object went (or was made again without one).
    void forget(std::wstring_view path);

private:
    std::filesystem::path recordOf(std::wstring_view path) const;

    std::filesystem::path folder_;
    mutable std::mutex mutex_;
};

} // namespace sim
