#pragma once
// Common form of the member-function jobs with stored arguments (MemberFuncJob_T1 to _T6):
// the arguments are copied when the job is built, and the call gets copies of those copies, so
// a job run twice sees the same values. The object is not owned and must outlive the job.
#include "VMKJobBase.h"

#include <tuple>
#include <type_traits>

namespace VMK {

template <class T, class... Args>
class MemberFuncJobWithArgs : public VMKJobBase {
public:
    using Function = void (T::*)(Args...);

    MemberFuncJobWithArgs(int key, Function function, T* object, Args... args)
        : VMKJobBase(key), m_function(function), m_object(object), m_args(args...)
    {
    }

    // True once the function ran; an empty result when there was nothing to call.
    WorkResult run(WorkOperation*) override
    {
        if (!m_function || !m_object)
            return WorkResult();
        auto copies = m_args;
        std::apply([this](auto&... args) { (m_object->*m_function)(args...); }, copies);
        return WorkResult::of<bool>(true);
    }

private:
    Function m_function;                       // called on m_object when the job runs
    T* m_object;                               // not owned
    std::tuple<std::decay_t<Args>...> m_args;  // the arguments, by value
};

} // namespace VMK
