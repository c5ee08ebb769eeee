#pragma once
// A job that calls a member function with three stored arguments.
#include "MemberFuncJobWithArgs.h"

namespace VMK {

template <class T, class A1, class A2, class A3>
class MemberFuncJob_T3 : public MemberFuncJobWithArgs<T, A1, A2, A3> {
public:
    using MemberFuncJobWithArgs<T, A1, A2, A3>::MemberFuncJobWithArgs;
};

} // namespace VMK
