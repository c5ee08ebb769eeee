/*
 * Stands in for the DDC/CI plug-in with a map of VCP values per display and code, plus a log of
 * every write. The last instance constructed is reachable through current until it is destroyed.
 * Reads fail while the plug-in is not running or is enumerating. Writes listed with ignoreWritesOf
 * are still logged, but they leave the stored value unchanged.
 */
#include "FakeDdc.h"

#include <atomic>

namespace test {

namespace {
// Holds only the most recent instance; destroying any instance resets it to null.
std::atomic<FakeDdc*> g_current{nullptr};
} // namespace

FakeDdc::FakeDdc(VMK::IProduct* product) : PlugInBase(product, VMK::kDdcPluginId)
{
    g_current = this;
}

FakeDdc::~FakeDdc()
{
    g_current = nullptr;
}

FakeDdc* FakeDdc::current()
{
    return g_current.load();
}

void FakeDdc::setValue(int display, int code, int value)
{
    std::lock_guard lock(mutex_);
    values_[{display, code}] = value;
}

void FakeDdc::ignoreWritesOf(int display, int code, int value)
{
    std::lock_guard lock(mutex_);
    ignored_.insert({display, code, value});
}

int FakeDdc::value(int display, int code) const
{
    std::lock_guard lock(mutex_);
    const auto found = values_.find({display, code});
    // -1 stands for a code that has never been set or written.
    return found == values_.end() ? -1 : found->second;
}

std::vector<VcpWrite> FakeDdc::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

// The list is cleared and left empty; the result only tells whether the code would answer.
bool FakeDdc::getVcpValues(int display, int code, std::list<int>& values)
{
    values.clear();
    int type = 0, maximum = 0, current = 0;
    return queryVcp(display, code, type, maximum, current);
}

bool FakeDdc::queryVcp(int display, int code, int& type, int& maximum, int& current)
{
    constexpr int kApplicationKey = 0xC6;
    constexpr int kBrandKey = 0x83;
    std::lock_guard lock(mutex_);
    const auto found = values_.find({display, code});
    // A monitor being enumerated answers nothing yet, as the plug-in's cache is being rebuilt.
    if (!running() || enumerating_ || (found == values_.end() && code != kApplicationKey))
        return false;
    type = 0;
    // Maximum and type are fixed, whatever value was stored.
    maximum = 0xFFFF;
    current = found == values_.end() ? kBrandKey : found->second;
    return true;
}

bool FakeDdc::getVcpSync(int display, int code, int& type, int& maximum, int& current)
{
    return queryVcp(display, code, type, maximum, current);
}

void FakeDdc::write(int display, int code, int value, bool waited)
{
    std::lock_guard lock(mutex_);
    writes_.push_back({display, code, value, waited});
    // The write is logged before this check, so a test can see an attempt that did not change the
    // stored value.
    if (!ignored_.count({display, code, value}))
        values_[{display, code}] = value;
}

bool FakeDdc::setVcpSync(int display, int code, int value)
{
    if (!running())
        return false;
    // waited is true for the synchronous call and false for setVcp, which lets tests tell the two
    // paths apart.
    write(display, code, value, true);
    return true;
}

bool FakeDdc::setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*)
{
    if (!running())
        return false;
    write(display, code, value, false);
    return true;
}

} // namespace test
