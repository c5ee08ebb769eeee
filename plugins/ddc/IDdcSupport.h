#pragma once
// Whether a display speaks DDC/CI, as the DDC/CI plug-in (plug-in 2) last found it: the one
// answer by which the rest of the program tells the monitors it controls over DDC/CI from those
// it serves through the gamma emulation. When a later check finds a display the other way, the
// plug-in publishes "DdcSupportChanged" (DdcSupportEventArgs) under its own id. Any thread.
// Never deleted through this interface.
namespace VMK {

class IDdcSupport {
public:
    // The display's channel speaks DDC/CI. False for a display found without DDC/CI, for one
    // the plug-in does not know, and while it enumerates. Display 0 is the current display.
    virtual bool isDdcSupported(int display) = 0;

protected:
    ~IDdcSupport() = default;
};

} // namespace VMK
