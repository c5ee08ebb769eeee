#pragma once
// Whether a brand monitor offers the MOBA colour mode; offered by the brand's DDC/CI plug-in
// (plug-in 2). Never deleted through this interface.
namespace VMK {

class IDdcMobaTavo {
public:
    // The display's capabilities list VCP 0xDC (display mode) with the value 20.
    virtual bool isMobaSupported(int display) = 0;

protected:
    ~IDdcMobaTavo() = default;
};

} // namespace VMK
