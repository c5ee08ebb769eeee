/*
 * Records each shell open request with the machine time in milliseconds and hands out copies of
 * the list. When echoing is on, it first prints a line such as "open (default): a.txt" for an
 * empty verb.
 */
#include "sim/ShellLaunches.h"

#include "ShellEcho.h"

namespace sim {

// The environment is read once, here, so later changes to it have no effect.
ShellLaunches::ShellLaunches(Machine& machine) : machine_(machine), echo_(shellEchoEnabled()) {}

void ShellLaunches::record(ShellLaunch launch)
{
    // The stamp overwrites any time the caller set.
    launch.atMs = machine_.clock().nowMs();
    if (echo_)
        shellEcho(L"open (" + (launch.verb.empty() ? std::wstring(L"default") : launch.verb) + L"): " + launch.file +
                  (launch.parameters.empty() ? L"" : L" " + launch.parameters));
    // The echo is written before the lock is taken, so the stderr write never holds mutex_.
    std::lock_guard lock(mutex_);
    launches_.push_back(std::move(launch));
}

std::vector<ShellLaunch> ShellLaunches::launches() const
{
    std::lock_guard lock(mutex_);
    return launches_;
}

} // namespace sim
