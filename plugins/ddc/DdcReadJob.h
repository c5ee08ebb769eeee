#pragma once
// One VCP read on the DDC thread. Of several queued reads of one display and code only the
// last runs.
#include "DdcJobBase.h"

namespace VMK {

class DdcReadJob : public DdcJobBase {
public:
    DdcReadJob(IMccs* mccs, int display, DdcJobCallback callback, int sequence, int code)
        : DdcJobBase(mccs, display, std::move(callback), sequence, code)
    {
    }

    // A DdcReadResult with status 3, answered or not; the callback gets it first.
    WorkResult run(WorkOperation* operation) override;
    // The callback gets a cancelled result without a value.
    void cancel() override;
    bool isSame(IVMKJob* next) override;
};

} // namespace VMK
