#pragma once
// One VCP code read from several displays in one job on the DDC thread. A batch queued right
// behind for the same code and displays in the same order replaces it.
#include "DdcJobBase.h"

#include <IVMKJob.h>

#include <list>

namespace VMK {

class IMccs;

class DdcBatchReadJob : public IVMKJob {
public:
    DdcBatchReadJob(int code, std::list<int> displays, IMccs* mccs, DdcJobCallback callback, int sequence)
        : m_code(code), m_displays(std::move(displays)), m_mccs(mccs), m_callback(std::move(callback)),
          m_sequence(sequence)
    {
    }

    // Reads in list order; the result is the list of DdcReadResult of the displays that
    // answered. The callback gets it first.
    WorkResult run(WorkOperation* operation) override;
    void cancel() override {}
    bool isSame(IVMKJob* next) override;

private:
    int m_code;                // VCP code
    std::list<int> m_displays; // display ids, in order
    IMccs* m_mccs;             // the plug-in's channel operations; not owned
    DdcJobCallback m_callback; // may be empty
    int m_sequence;            // the batch's cache sequence number
};

} // namespace VMK
