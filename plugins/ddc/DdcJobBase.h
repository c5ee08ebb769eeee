#pragma once
// What the single-value DDC jobs share: the channel operations they use, the display and
// code, and for reads the callback that takes the result and the request's sequence number.
#include <IVMKJob.h>

#include <functional>

namespace VMK {

class IMccs;

// Called on the thread of the job with the request's sequence number and the job's result.
using DdcJobCallback = std::function<void(int sequence, const WorkResult& result)>;

class DdcJobBase : public IVMKJob {
public:
    DdcJobBase(IMccs* mccs, int display, DdcJobCallback callback, int sequence, int code)
        : m_mccs(mccs), m_display(display), m_callback(std::move(callback)), m_sequence(sequence), m_code(code)
    {
    }

    int display() const noexcept { return m_display; }
    int code() const noexcept { return m_code; }

protected:
    IMccs* mccs() const noexcept { return m_mccs; }
    int sequence() const noexcept { return m_sequence; }
    // Hands the result to the callback when there is one.
    void notify(const WorkResult& result) const
    {
        if (m_callback)
            m_callback(m_sequence, result);
    }

private:
    IMccs* m_mccs;             // the plug-in's channel operations; not owned
    int m_display;             // display id
    DdcJobCallback m_callback; // may be empty
    int m_sequence;            // the request's cache sequence number
    int m_code;                // VCP code
};

} // namespace VMK
