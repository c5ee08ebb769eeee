#pragma once
// Window handles are unique across every real process running on one machine root: the next
// value lives in a small file of the session folder, taken under an exclusive file lock.
#include <cstdint>
#include <filesystem>

namespace sim {

class WindowHandleCounter {
public:
    // The first handle the counter gives; smaller values are the machine's own windows.
    static constexpr uint32_t kFirst = 0x10020;

    explicit WindowHandleCounter(std::filesystem::path file) : file_(std::move(file)) {}

    // Throws std::runtime_error when the file cannot be used.
    uint32_t next();

private:
    std::filesystem::path file_;
};

} // namespace sim
