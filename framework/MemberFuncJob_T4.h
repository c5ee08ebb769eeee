#pragma once
// A job that calls a member function with four stored arguments.
#include "MemberFuncJobWithArgs.h"

namespace VMK {

template <class T, class A1, class A2, class A3, class A4>
class MemberFuncJob_T4 : public MemberFuncJobWithArgs<T, A1, A2, A3, A4> {
public:
    using MemberFuncJobWithArgs<T, A1, A2, A3, A4>::MemberFuncJobWithArgs;
};

} // namespace VMK
