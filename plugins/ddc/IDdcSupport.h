#pragma once
// Whether a display speaks DDC/CI, as the DDC/CI plug-in (plug-in 2) last found it: the one
// answer by which the rest of the program tells the monitors it controls over DDC/CI from those
// it serves through the gamma emulation. A display without DDC/CI is checked again later (its
// monitor may have slept, or come back), so the answer can change while the program runs; when
// it does, the plug-in publishes "DdcSupportChanged" (DdcSupportEventArgs) under its own id.
// Beside it, whether a value of a code is known at all. Any thread; no I/O. Never deleted
// through this interface.
#include <memory>

namespace VMK {

class WorkOperation;

class IDdcSupport {
public:
    // The display's last check found it speaking DDC/CI. False for a display found without
    // DDC/CI, for one the plug-in does not know, and while its first check is under way. Display
    // 0 is the current display.
    virtual bool isDdcSupported(int display) = 0;
    // The value of a code as the plug-in holds it (read from the monitor, or written to it): true
    // with type, maximum and current; false when none is known, as for a code never read. A value
    // only written has the maximum a control of it goes up to until the monitor tells its own:
    // the highest value the capabilities list for the code, else 100. Display 0 is the current
    // display.
    virtual bool knownVcp(int display, int code, int& type, int& maximum, int& current) = 0;
    // The display is addressed where DDC/CI would serve it, as the plug-in's own value operations
    // are: one found without DDC/CI is looked at again, on the DDC thread, when its back-off
    // allows. True when a look was taken; `look`, when given, then follows it. Display 0 is the
    // current display.
    virtual bool requestLook(int display, std::shared_ptr<WorkOperation>* look) = 0;
    // The display's gamma emulation took a value of a code while a look at its monitor is under
    // way: the monitor gets it too should the look find DDC/CI, and nobody hears of it should
    // the look find nothing (the ramp shows it). A display that speaks DDC/CI by now gets it at
    // once; without a look under way nothing happens. Display 0 is the current display.
    virtual void keepForMonitor(int display, int code, int value) = 0;
    // The display's enumeration has not ended: what its capabilities list is not known yet (the
    // plug-in answers that it lists nothing), and its writes are held until it has, then checked
    // against what it lists. A monitor served beside the others may still be read after the
    // plug-in runs. Display 0 is the current display.
    virtual bool isBeingEnumerated(int display) = 0;
    // IDdc::setVcp of a value its caller could check only for its form, as the display was being
    // enumerated (ValueCheck::notKnownYet): held while it still is, and checked once it has ended
    // against what the capabilities take, as every held write is. When the enumeration has ended
    // meanwhile, it is checked now: a value they do not take reaches no monitor, is refused with
    // the reason ("ddc_write_refused", DdcWriteRefusedEventArgs) and answers false. Display 0 is
    // the current display.
    virtual bool setVcpCheckedOnceKnown(int display, int code, int value,
                                        std::shared_ptr<WorkOperation>* token) = 0;

protected:
    ~IDdcSupport() = default;
};

} // namespace VMK
