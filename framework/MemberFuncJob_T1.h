#pragma once
// A job that calls a member function with one stored argument.
#include "MemberFuncJobWithArgs.h"

namespace VMK {

template <class T, class A1>
class MemberFuncJob_T1 : public MemberFuncJobWithArgs<T, A1> {
public:
    using MemberFuncJobWithArgs<T, A1>::MemberFuncJobWithArgs;
};

} // namespace VMK
