/*
 * Collects text a program writes as debug output. Each write may be echoed to stderr as UTF-8, and
 * is kept in a bounded line buffer that lines, clear and print use under the mutex.
 */
#include "sim/DebugOutput.h"

#include "sim/Text.h"

#include <cstdio>

namespace sim {

void DebugOutput::write(std::wstring text)
{
    if (echo_) {
        const std::string utf8 = toUtf8(text);
        std::fwrite(utf8.data(), 1, utf8.size(), stderr);
    }
    std::lock_guard lock(mutex_);
    // Once kMaxLines are held, the oldest line is dropped before each new one.
    if (lines_.size() == kMaxLines)
        lines_.pop_front();
    lines_.push_back(std::move(text));
}

std::vector<std::wstring> DebugOutput::lines() const
{
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void DebugOutput::clear()
{
    std::lock_guard lock(mutex_);
    lines_.clear();
}

void DebugOutput::print(std::ostream& out) const
{
    for (const auto& line : lines())
        out << toUtf8(line);
}

} // namespace sim
