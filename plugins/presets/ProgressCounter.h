#pragma once
// The progress of a job over n items: from 1, rising by 99/n per item, never above 100. It is
// counted in single precision at every step (every build computes floats in single precision),
// so 4 items give 25, 50, 75, 100 and 14 items end at 99.
namespace VMK {

class ProgressCounter {
public:
    // `ceiling` caps the reported value (99 for the multi-display jobs, which report 100 last).
    explicit ProgressCounter(int items, int ceiling = 100);
    // One more item done; the percentage to report.
    int advance();

private:
    float m_count = 1.0f;
    float m_step;
    int m_ceiling;
};

} // namespace VMK
