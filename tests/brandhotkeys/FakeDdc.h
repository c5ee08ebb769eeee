#pragma once
// The DDC/CI plug-in (id 2) as far as the brand hotkeys use it: a table of VCP values per display
// and code, writes recorded, and values a monitor acknowledges but ignores.
#include "support/DdcDefaults.h"

#include <IDdcSupport.h>
#include <PlugInBase.h>

#include <atomic>

#include <map>
#include <mutex>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace test {

struct VcpWrite {
    int display;
    int code;
    int value;
    bool waited;  // setVcpSync, not setVcp
};

class FakeDdc : public VMK::PlugInBase, public DdcDefaults, public VMK::IDdcSupport {
public:
    explicit FakeDdc(VMK::IProduct* product);
    ~FakeDdc() override;

    // The one the running product built; null before.
    static FakeDdc* current();

    void setValue(int display, int code, int value);
    // The monitor acknowledges writes of this value and keeps its own.
    void ignoreWritesOf(int display, int code, int value);
    // Answers nothing at all, as a plug-in that has not started.
    void setStopped() { exchangeState(VMK::kPluginStopped); }
    int value(int display, int code) const;
    std::vector<VcpWrite> writes() const;

    // A code the monitor has a value of is listed; the application key (VCP C6) of a monitor
    // the test gave none is the brand's 0x83, which opens its colour modes to the program.
    bool getVcpValues(int display, int code, std::list<int>& values) override;
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;
    bool setVcpSync(int display, int code, int value) override;
    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>* token) override;
    bool getVcpSync(int display, int code, int& type, int& maximum, int& current) override;

    // Every monitor speaks DDC/CI; while `setEnumerating(true)` every one is being enumerated and
    // answers no value.
    void setEnumerating(bool enumerating) { enumerating_ = enumerating; }
    bool isDdcSupported(int) override { return true; }
    bool knownVcp(int, int, int&, int&, int&) override { return false; }
    bool requestLook(int, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    void keepForMonitor(int, int, int) override {}
    bool isBeingEnumerated(int) override { return enumerating_; }
    bool setVcpCheckedOnceKnown(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>* token) override
    {
        return setVcp(display, code, value, token);
    }

private:
    bool running() { return getState() == VMK::kPluginRunning; }
    void write(int display, int code, int value, bool waited);

    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, int> values_;
    std::set<std::tuple<int, int, int>> ignored_;
    std::vector<VcpWrite> writes_;
    std::atomic<bool> enumerating_{false};
};

} // namespace test
