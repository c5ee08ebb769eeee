#pragma once
// A job that calls a member function with three stored arguments and keeps what it returns.
// The object is not owned and must outlive the job.
#include "VMKJobBase.h"

#include <type_traits>

namespace VMK {

template <class T, class R, class A1, class A2, class A3>
class MemberFuncJob_T_T3 : public VMKJobBase {
public:
    using Function = R (T::*)(A1, A2, A3);

    MemberFuncJob_T_T3(int key, Function function, T* object, A1 a1, A2 a2, A3 a3)
        : VMKJobBase(key), m_function(function), m_object(object), m_a1(a1), m_a2(a2), m_a3(a3)
    {
    }

    WorkResult run(WorkOperation*) override
    {
        if (!m_function || !m_object)
            return WorkResult();
        std::decay_t<A1> a1 = m_a1;
        std::decay_t<A2> a2 = m_a2;
        std::decay_t<A3> a3 = m_a3;
        return WorkResult::of<R>((m_object->*m_function)(a1, a2, a3));
    }

    // What the job will call, for jobs that decide whether a newer one replaces them.
    Function function() const noexcept { return m_function; }
    T* object() const noexcept { return m_object; }
    const std::decay_t<A1>& first() const noexcept { return m_a1; }
    const std::decay_t<A2>& second() const noexcept { return m_a2; }
    const std::decay_t<A3>& third() const noexcept { return m_a3; }

private:
    Function m_function;     // called on m_object when the job runs
    T* m_object;             // not owned
    std::decay_t<A1> m_a1;   // the arguments, by value
    std::decay_t<A2> m_a2;
    std::decay_t<A3> m_a3;
};

} // namespace VMK
