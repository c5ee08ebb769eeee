#pragma once
// Rebuilds the DDC/CI plug-in's channels at once; offered by the brand's DDC/CI plug-in.
// Never deleted through this interface.
namespace VMK {

class IDdcUpdate {
public:
    // Drops the channels and values, restarts the back end and enumerates on the calling thread.
    virtual bool reenumerate() = 0;

protected:
    ~IDdcUpdate() = default;
};

} // namespace VMK
