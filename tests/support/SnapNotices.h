#pragma once
// Counts the partition's "SnapToGrid" notices (data events of publisher 1), each sent once a
// snap placed its window, and keeps the machine time of the last; for the tests and the
// benchmarks that wait for a snap to finish.
#include <DPSnapEventArgs.h>
#include <IDataEvent.h>

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace test {

class SnapNotices : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (dynamic_cast<VMK::DPSnapEventArgs*>(args) != nullptr) {
            lastAtMs = GetTickCount64();
            ++count;
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}

    std::atomic<uint64_t> lastAtMs{0};
    std::atomic<int> count{0};
};

} // namespace test
