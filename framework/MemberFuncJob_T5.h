#pragma once
// A job that calls a member function with five stored arguments.
#include "MemberFuncJobWithArgs.h"

namespace VMK {

template <class T, class A1, class A2, class A3, class A4, class A5>
class MemberFuncJob_T5 : public MemberFuncJobWithArgs<T, A1, A2, A3, A4, A5> {
public:
    using MemberFuncJobWithArgs<T, A1, A2, A3, A4, A5>::MemberFuncJobWithArgs;
};

} // namespace VMK
