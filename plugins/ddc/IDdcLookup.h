#pragma once
// Whether the DDC/CI plug-in can answer value queries; offered by the brand's DDC/CI plug-in.
// Never deleted through this interface.
namespace VMK {

class IDdcLookup {
public:
    // The plug-in runs (its enumeration is done).
    virtual bool isReady() = 0;

protected:
    ~IDdcLookup() = default;
};

} // namespace VMK
