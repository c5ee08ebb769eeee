#pragma once
// A job that calls a member function without arguments on an object it does not own; the
// object must outlive every job queued for it.
#include "VMKJobBase.h"

namespace VMK {

template <class T>
class MemberFuncJob : public VMKJobBase {
public:
    using Function = void (T::*)();

    MemberFuncJob(int key, Function function, T* object) : VMKJobBase(key), m_function(function), m_object(object) {}

    // True once the function ran; false when there was nothing to call.
    WorkResult run(WorkOperation*) override
    {
        if (!m_function || !m_object)
            return WorkResult::of<bool>(false);
        (m_object->*m_function)();
        return WorkResult::of<bool>(true);
    }

private:
    Function m_function; // called on m_object when the job runs
    T* m_object;         // not owned
};

} // namespace VMK
