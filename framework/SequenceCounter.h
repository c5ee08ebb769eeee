#pragma once
// Ids of a thread's operations: 1, 2, ... 65537, then 1 again. Safe to draw from any thread.
#include <atomic>

namespace VMK {

class SequenceCounter {
public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 65537;

    int next() noexcept;
    int last() const noexcept { return m_last.load(); }

private:
    std::atomic<int> m_last{0}; // the id given last
};

} // namespace VMK
