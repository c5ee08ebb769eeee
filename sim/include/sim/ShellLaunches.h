#pragma once
// What programs asked the shell to open (ShellExecute), in order. Addresses and documents have
// nothing to open them on this machine; program files of the disk are also started
// (Desktop::launchProgramFile).
#include "sim/Machine.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct ShellLaunch {
    uint64_t owner = 0;      // the owner window's handle value
    std::wstring verb;       // empty for the default verb
    std::wstring file;
    std::wstring parameters;
    std::wstring directory;
    int show = 0;            // the SW_* value as given
    uint64_t atMs = 0;       // machine time
};

class ShellLaunches : public Component {
public:
    explicit ShellLaunches(Machine& machine);

    void record(ShellLaunch launch);
    std::vector<ShellLaunch> launches() const;

private:
    Machine& machine_;
    bool echo_;
    mutable std::mutex mutex_;
    std::vector<ShellLaunch> launches_;
};

} // namespace sim
