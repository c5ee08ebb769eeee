#pragma once
// The DDC/CI plug-in's enumeration, as its enumeration job runs it on the DDC thread. Never
// deleted through this interface.
namespace VMK {

class IDdcEnum {
public:
    // Drops the channels and the cached values, restarts the back end and builds a channel for
    // every active display. The argument is not used.
    virtual bool enumerate(int unused) = 0;

protected:
    ~IDdcEnum() = default;
};

} // namespace VMK
