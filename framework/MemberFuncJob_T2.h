#pragma once
// A job that calls a member function with two stored arguments.
#include "MemberFuncJobWithArgs.h"

namespace VMK {

template <class T, class A1, class A2>
class MemberFuncJob_T2 : public MemberFuncJobWithArgs<T, A1, A2> {
public:
    using MemberFuncJobWithArgs<T, A1, A2>::MemberFuncJobWithArgs;
};

} // namespace VMK
