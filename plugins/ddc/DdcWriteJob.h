#pragma once
// One VCP write on the DDC thread. Of several queued writes of one display and code only the
// newest is sent, so a dragged slider sends its latest value.
#include "DdcJobBase.h"
#include "DdcPendingWrites.h"
#include "DdcWriteKeeper.h"
#include "DdcWriteRequest.h"

#include <memory>

namespace VMK {

class DdcWriteJob : public DdcJobBase {
public:
    // `refused` (may be empty) hears of a write the monitor did not take; `pending` (may be
    // null) tells whether a newer write of the display and code is queued; `keeper` (may be
    // null) keeps the value for a monitor that cannot take it now.
    DdcWriteJob(IMccs* mccs, int code, DdcWriteRequest request, DdcWriteRefused refused,
                std::shared_ptr<DdcPendingWrites> pending = nullptr, std::shared_ptr<DdcWriteKeeper> keeper = nullptr)
        : DdcJobBase(mccs, request.display, nullptr, request.sequence, code), m_request(std::move(request)),
          m_refused(std::move(refused)), m_pending(std::move(pending)), m_keeper(std::move(keeper))
    {
    }

    // A bool result: whether the monitor took the value, or it was kept for a monitor that
    // cannot take it now and will get it; a cancelled result when a newer queued write replaced
    // it and nothing was sent.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    bool isSame(IVMKJob* next) override;

    int value() const noexcept { return m_request.value; }

private:
    DdcWriteRequest m_request; // display, value and what the cache held before
    DdcWriteRefused m_refused; // may be empty
    std::shared_ptr<DdcPendingWrites> m_pending; // may be null
    std::shared_ptr<DdcWriteKeeper> m_keeper;    // may be null
};

} // namespace VMK
