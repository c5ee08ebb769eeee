#pragma once
// A job that sleeps on the thread that runs it.
#include "VMKJobBase.h"

#include <windows.h>

namespace VMK {

class DelayJob : public VMKJobBase {
public:
    DelayJob(int key, DWORD milliseconds) : VMKJobBase(key), m_milliseconds(milliseconds) {}

    WorkResult run(WorkOperation* operation) override;

private:
    DWORD m_milliseconds; // how long the job sleeps
};

} // namespace VMK
