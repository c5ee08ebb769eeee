#pragma once
// What the tests of held writes share: the VCP codes they switch and set, and a recorder of the
// writes the DDC/CI plug-in refused.
#include <DdcPlugin.h>
#include <DdcWriteRefusedEventArgs.h>
#include <IDataEvent.h>

#include <sim/Machine.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

namespace test {

inline constexpr int kBrightness = 0x10;
inline constexpr int kInputSource = 0x60;

// Every "ddc_write_refused" of plug-in 2, as (display, code, value, machine time).
class RefusedWriteLog : public VMK::IDataEvent {
public:
    void onDataEvent(int id, VMK::DataEventArgs* args) override
    {
        const auto* refused = dynamic_cast<const VMK::DdcWriteRefusedEventArgs*>(args);
        if (id != VMK::kDdcPluginId || refused == nullptr)
            return;
        std::lock_guard lock(mutex_);
        events_.emplace_back(refused->display, refused->code, refused->value, sim::Machine::current().clock().nowMs());
        monitors_.push_back(refused->monitor);
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::tuple<int, int, int, uint64_t>> events() const
    {
        std::lock_guard lock(mutex_);
        return events_;
    }
    // The monitor each refusal named, in the same order.
    std::vector<std::wstring> monitors() const
    {
        std::lock_guard lock(mutex_);
        return monitors_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::tuple<int, int, int, uint64_t>> events_;
    std::vector<std::wstring> monitors_;
};

} // namespace test
