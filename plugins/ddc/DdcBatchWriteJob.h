#pragma once
// One VCP code written to several displays in one job on the DDC thread. A newer batch queued
// right behind for the same code and the same displays in the same order replaces it (the values
// may differ), and a display whose value a newer write replaces is skipped.
#include "DdcPendingWrites.h"
#include "DdcWriteKeeper.h"
#include "DdcWriteRequest.h"

#include <IVMKJob.h>

#include <list>
#include <memory>

namespace VMK {

class IMccs;

class DdcBatchWriteJob : public IVMKJob {
public:
    // `refused` (may be empty) hears of each write the monitor did not take; `pending` (may be
    // null) tells whether a newer write of a display and the code is queued; `keeper` (may be
    // null) keeps a value for a monitor that cannot take it now.
    DdcBatchWriteJob(int code, std::list<DdcWriteRequest> writes, IMccs* mccs, DdcWriteRefused refused,
                     std::shared_ptr<DdcPendingWrites> pending = nullptr, std::shared_ptr<DdcWriteKeeper> keeper = nullptr)
        : m_code(code), m_writes(std::move(writes)), m_mccs(mccs), m_refused(std::move(refused)),
          m_pending(std::move(pending)), m_keeper(std::move(keeper))
    {
    }

    // Writes in list order; a bool result: whether every monitor took its value or will get it
    // once it can.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    bool isSame(IVMKJob* next) override;

private:
    int m_code;                          // VCP code
    std::list<DdcWriteRequest> m_writes; // one per display, in order
    IMccs* m_mccs;                       // the plug-in's channel operations; not owned
    DdcWriteRefused m_refused;           // may be empty
    std::shared_ptr<DdcPendingWrites> m_pending; // may be null
    std::shared_ptr<DdcWriteKeeper> m_keeper;    // may be null
};

} // namespace VMK
