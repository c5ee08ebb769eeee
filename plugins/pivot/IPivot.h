#pragma once
// The pivot plug-in (id 8) as other parts see it: a monitor's reported orientation (VCP 0xAA),
// the per-monitor switches "PivotEnabled" and "LockEnabled", and turning a display's desktop.
// Angles are degrees: 0, 90, 180, 270. Display arguments follow the rule of IDisplay (0 is the
// current display). Getters and setters run on the caller's thread; poll() on the plug-in's.
#include <IVMKJob.h>
#include <SaveAnswer.h>
#include <WorkOperation.h>

#include <list>
#include <memory>

namespace VMK {

class IPivot {
public:
    virtual ~IPivot() = default;
    // The orientation values the display's capabilities list for VCP 0xAA.
    virtual bool getOrientationValues(int display, std::list<int>& values) = 0;
    // The cached VCP 0xAA value is an orientation (not 255, "no orientation").
    virtual bool isOrientationAvailable(int display) = 0;
    // "PivotEnabled" of the display is a non-zero number; false when absent or unknown display.
    virtual bool isPivotEnabled(int display) = 0;
    virtual bool hasPivotSetting(int display) = 0;
    // Writes "PivotEnabled"; refused with the settings' reason when it was not written (or
    // ERROR_NOT_FOUND for a display the displays plug-in does not know).
    virtual SaveAnswer setPivotEnabled(int display, bool enabled) = 0;
    // The angle the display shows (the brand build: the monitor's own, when pivot is on).
    virtual int getOrientationAngle(int display) = 0;
    // Turns the display's desktop to the angle (anything but 90, 180, 270 means 0); true when
    // Windows shows that angle afterwards.
    virtual bool rotate(int display, int angle) = 0;
    // Runs the job on the plug-in's thread; false when that thread does not exist.
    virtual bool post(std::shared_ptr<IVMKJob> job, std::shared_ptr<WorkOperation>* token) = 0;
    // One look at every active display's orientation; on the plug-in's thread.
    virtual void poll() = 0;
    // Writes "LockEnabled", answering as setPivotEnabled().
    virtual SaveAnswer setLockEnabled(int display, bool enabled) = 0;
    virtual bool isLockEnabled(int display) = 0;
};

} // namespace VMK
