#pragma once
// The base of every system-event argument.

namespace VMK {

class SystemEventArgs {
public:
    virtual ~SystemEventArgs() = default;
};

} // namespace VMK
