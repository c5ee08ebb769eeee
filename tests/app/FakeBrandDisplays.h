#pragma once
// The monitors as a test describes them to the application, with the colour-mode writes the
// application asked for (on its main thread) recorded for the test's thread.
#include <IBrandDisplays.h>

#include <mutex>
#include <utility>
#include <vector>

namespace test {

class FakeBrandDisplays : public VMK::IBrandDisplays {
public:
    VMK::TrayMenuFacts facts;

    VMK::TrayMenuFacts trayMenuFacts() override { return facts; }
    std::list<VMK::DisplayInfo> activeDisplays() override { return {}; }
    bool setColourMode(int display, DWORD value) override
    {
        std::lock_guard lock(mutex_);
        writes_.emplace_back(display, value);
        return true;
    }
    // (display, value) of each write so far.
    std::vector<std::pair<int, DWORD>> writes() const
    {
        std::lock_guard lock(mutex_);
        return writes_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::pair<int, DWORD>> writes_;
};

} // namespace test
