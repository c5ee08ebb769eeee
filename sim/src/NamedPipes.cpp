#include "sim/NamedPipes.h"

#include <algorithm>
#include <cwctype>

namespace sim {

std::wstring NamedPipes::key(const std::wstring& name)
{
    std::wstring lower = name;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower;
}

void NamedPipes::add(const std::wstring& name, std::shared_ptr<PipeServerInstance> instance)
{
    std::lock_guard lock(mutex_);
    pipes_[key(name)].push_back(std::move(instance));
}

void NamedPipes::remove(const PipeServerInstance* instance)
{
    std::lock_guard lock(mutex_);
    for (auto pipe = pipes_.begin(); pipe != pipes_.end();) {
        std::erase_if(pipe->second, [&](const auto& held) { return held.get() == instance; });
        pipe = pipe->second.empty() ? pipes_.erase(pipe) : std::next(pipe);
    }
}

std::vector<std::shared_ptr<PipeServerInstance>> NamedPipes::instances(const std::wstring& name) const
{
    std::lock_guard lock(mutex_);
    const auto found = pipes_.find(key(name));
    if (found == pipes_.end())
        return {};
    return found->second;
}

void NamedPipes::connected(Connection connection)
{
    std::lock_guard lock(mutex_);
    // A long-running program connects again and again: only the latest are kept.
    if (connections_.size() == kKeptConnections)
        connections_.erase(connections_.begin());
    connections_.push_back(std::move(connection));
}

std::vector<NamedPipes::Connection> NamedPipes::connections() const
{
    std::lock_guard lock(mutex_);
    return connections_;
}

} // namespace sim
