#pragma once
// What the program sends to the debugger (OutputDebugString), kept by the machine so that
// tests can read it and a person can print it.
#include <cstddef>
#include <deque>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace sim {

class DebugOutput {
public:
    // Also print each line to the host's standard error as it arrives (MONOVUE_DEBUG_OUTPUT=stderr).
    void setEcho(bool echoToStderr) { echo_ = echoToStderr; }

    void write(std::wstring text);
    std::vector<std::wstring> lines() const;
    void clear();
    void print(std::ostream& out) const;

private:
    // Bounded so that a chatty program cannot grow the machine without limit.
    static constexpr size_t kMaxLines = 10000;

    mutable std::mutex mutex_;
    std::deque<std::wstring> lines_;
    bool echo_ = false;
};

} // namespace sim
