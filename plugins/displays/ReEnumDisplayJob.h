#pragma once
// The queued re-enumeration of the displays plug-in. A burst of display changes queues one:
// while it waits, it stands for every later request, since it will read the newest state.
#include "DisplayId.h"
#include "IDisplay.h"

#include <DisplayInfo.h>
#include <IVMKJob.h>
#include <MapLock.h>

namespace VMK {

class ReEnumDisplayJob : public IVMKJob {
public:
    // `displays` outlives the job; `before` is the record map when the job was scheduled.
    ReEnumDisplayJob(IDisplay& displays, DisplayRecordMap before) : m_displays(displays), m_before(std::move(before)) {}

    // Enumerates anew and publishes what changed (IDisplay::reEnumerate); status 3.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    // A re-enumeration queued right behind this one does the same work.
    bool isSame(IVMKJob* next) override;

    // The record map when the job was scheduled.
    DisplayRecordMap before();

private:
    IDisplay& m_displays;
    MapLock m_beforeLock; // guards m_before
    DisplayRecordMap m_before;
};

} // namespace VMK
