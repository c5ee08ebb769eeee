#pragma once
// Base of the framework's jobs: a coalescing key decides which queued jobs replace each other.
#include "IVMKJob.h"

namespace VMK {

class VMKJobBase : public IVMKJob {
public:
    // Key 1 is replaced by any job behind it; a key of 1024 or more, read as unsigned (so every
    // negative key too), by a job with the same key; any other key is never replaced.
    static constexpr int kReplacedByAny = 1;
    static constexpr unsigned kFirstSharedKey = 1024;

    explicit VMKJobBase(int key) : m_key(key) {}

    void cancel() override {}
    bool isSame(IVMKJob* next) override;

    int key() const noexcept { return m_key; }

private:
    int m_key; // coalescing key
};

} // namespace VMK
