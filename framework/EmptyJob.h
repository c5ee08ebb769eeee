#pragma once
// A job that does nothing; a thread's stop request is one.
#include "VMKJobBase.h"

namespace VMK {

class EmptyJob : public VMKJobBase {
public:
    explicit EmptyJob(int key) : VMKJobBase(key) {}

    WorkResult run(WorkOperation* operation) override;
};

} // namespace VMK
