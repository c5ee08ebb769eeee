#pragma once
// A job that calls a plain function and keeps what it returns.
#include "VMKJobBase.h"

namespace VMK {

template <class R>
class ActionJob_T : public VMKJobBase {
public:
    using Function = R (*)();

    ActionJob_T(int key, Function function) : VMKJobBase(key), m_function(function) {}

    WorkResult run(WorkOperation*) override
    {
        if (!m_function)
            return WorkResult();
        return WorkResult::of<R>(m_function());
    }

private:
    Function m_function; // called once when the job runs
};

} // namespace VMK
