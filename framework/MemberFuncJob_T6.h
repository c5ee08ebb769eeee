#pragma once
// A job that calls a member function with six stored arguments.
#include "MemberFuncJobWithArgs.h"

namespace VMK {

template <class T, class A1, class A2, class A3, class A4, class A5, class A6>
class MemberFuncJob_T6 : public MemberFuncJobWithArgs<T, A1, A2, A3, A4, A5, A6> {
public:
    using MemberFuncJobWithArgs<T, A1, A2, A3, A4, A5, A6>::MemberFuncJobWithArgs;
};

} // namespace VMK
