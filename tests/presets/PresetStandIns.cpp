#include "PresetStandIns.h"

#include <chrono>

namespace test {

namespace {

// Far beyond any delay a loaded host causes; only a write that never comes runs into it.
constexpr auto kPatience = std::chrono::seconds(60);

} // namespace

std::atomic<int>& lateCalls()
{
    static std::atomic<int> calls{0};
    return calls;
}

void DdcStandIn::noteCall()
{
    if (getState() >= VMK::kPluginStopping)
        ++lateCalls();
}

bool DdcStandIn::setVcpSync(int display, int code, int value)
{
    if (onWrite)
        onWrite();
    std::unique_lock<std::mutex> lock(mutex_);
    noteCall();
    // Recorded before the gate, so writes() lists a write even while it is held.
    writes_.emplace_back(display, code, value);
    if (gated_) {
        ++waiting_;
        // Wakes waitForWriteAtGate, whose predicate now sees waiting_ > 0.
        changed_.notify_all();
        // The wait releases mutex_ so letThrough and openGate can run; the predicate also guards
        // against spurious wakeups.
        changed_.wait(lock, [this] { return passes_ > 0 || !gated_; });
        // One pass is spent per write; after letThrough(2) with one write waiting, one pass is
        // left, so the next gated write goes straight through.
        if (passes_ > 0)
            --passes_;
        --waiting_;
    }
    // A refused write is still recorded; only codes given to refuseWrites answer false.
    return refused_.count(code) == 0;
}

void DdcStandIn::refuseWrites(int code)
{
    std::lock_guard<std::mutex> lock(mutex_);
    refused_.insert(code);
}

bool DdcStandIn::getVcpSync(int display, int code, int& type, int& maximum, int& current)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteCall();
    reads_.emplace_back(display, code);
    const auto found = values_.find({display, code});
    if (found == values_.end())
        return false;
    // Type and maximum are fixed at 0 and 100 for every display and code.
    type = 0;
    maximum = 100;
    current = found->second;
    return true;
}

bool DdcStandIn::setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteCall();
    asyncWrites_.emplace_back(display, code, value);
    return true;
}

bool DdcStandIn::getVcpValues(int, int code, std::list<int>& values)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteCall();
    const auto found = listed_.find(code);
    if (found == listed_.end())
        return false;
    values = found->second;
    return true;
}

bool DdcStandIn::queryVcp(int display, int code, int& type, int& maximum, int& current)
{
    std::lock_guard<std::mutex> lock(mutex_);
    noteCall();
    const auto found = values_.find({display, code});
    if (found == values_.end())
        return false;
    type = 0;
    maximum = 100;
    current = found->second;
    return true;
}

void DdcStandIn::list(int code, std::list<int> values, bool listed)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (listed)
        listed_[code] = std::move(values);
    else
        listed_.erase(code);
}

std::vector<DdcStandIn::Write> DdcStandIn::asyncWrites() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return asyncWrites_;
}

void DdcStandIn::closeGate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    gated_ = true;
}

void DdcStandIn::letThrough(int count)
{
    std::lock_guard<std::mutex> lock(mutex_);
    passes_ += count;
    changed_.notify_all();
}

void DdcStandIn::openGate()
{
    std::lock_guard<std::mutex> lock(mutex_);
    gated_ = false;
    changed_.notify_all();
}

bool DdcStandIn::waitForWriteAtGate()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // True at once if a write already waits; false only after kPatience passes with none.
    return changed_.wait_for(lock, kPatience, [this] { return waiting_ > 0; });
}

std::vector<DdcStandIn::Write> DdcStandIn::writes() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return writes_;
}

std::vector<std::pair<int, int>> DdcStandIn::reads() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
}

void DdcStandIn::setValue(int display, int code, int value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    values_[{display, code}] = value;
}

std::list<VMK::DisplayInfo>& DisplaysStandIn::configured()
{
    static std::list<VMK::DisplayInfo> records;
    return records;
}

VMK::DisplayInfo DisplaysStandIn::record(DWORD id, const std::wstring& modelId, const std::wstring& serial)
{
    VMK::DisplayInfo info;
    info.displayId = id;
    info.modelId = modelId;
    info.serialNumber = serial;
    info.videoInput = 1;
    info.isActive = true;
    return info;
}

DisplaysStandIn::DisplaysStandIn(VMK::IProduct* product)
    : PlugInBase(product, VMK::kDisplaysPluginId), records_(configured())
{
}

void DisplaysStandIn::noteCall()
{
    if (getState() >= VMK::kPluginStopping)
        ++lateCalls();
}

void DisplaysStandIn::setActive(std::list<VMK::DisplayInfo> records)
{
    std::lock_guard<std::mutex> lock(recordsMutex_);
    records_ = std::move(records);
}

DWORD DisplaysStandIn::getCurrentDisplay()
{
    noteCall();
    std::lock_guard<std::mutex> lock(recordsMutex_);
    // 0 stands for no current display when the list is empty.
    return records_.empty() ? 0 : records_.front().displayId;
}

bool DisplaysStandIn::getDisplayInfo(DWORD display, VMK::DisplayInfo& record)
{
    noteCall();
    std::lock_guard<std::mutex> lock(recordsMutex_);
    for (const VMK::DisplayInfo& candidate : records_) {
        if (candidate.displayId == display) {
            record = candidate;
            return true;
        }
    }
    return false;
}

bool DisplaysStandIn::getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records)
{
    noteCall();
    std::lock_guard<std::mutex> lock(recordsMutex_);
    records = records_;
    // The list is copied even when empty; an empty one answers false.
    return !records.empty();
}

} // namespace test
