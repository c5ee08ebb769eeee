#pragma once
// The DDC/CI plug-in (id 2) as far as the brand hotkeys use it: a table of VCP values per display
// and code, writes recorded, and values a monitor acknowledges but ignores.
#include <IDdc.h>
#include <PlugInBase.h>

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

class FakeDdc : public VMK::PlugInBase, public VMK::IDdc {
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

    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;
    bool setVcpSync(int display, int code, int value) override;
    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>* token) override;
    bool getVcpSync(int display, int code, int& type, int& maximum, int& current) override;

    bool enumerate(std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool reset(int, std::list<int>&) override { return false; }
    bool refresh(int, std::list<int>&, int) override { return false; }
    bool refresh(int, std::list<int>&) override { return false; }
    bool getVcp(int, int, int&, int&, int&, std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool getVcp(int, int, int&, int&, int&, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    bool getVcpValues(int, int, std::list<int>&) override { return false; }
    bool hasVcpValue(int, int, int) override { return false; }
    void post(int, std::shared_ptr<VMK::IVMKJob>, std::shared_ptr<VMK::WorkOperation>*, int) override {}
    void post(int, std::shared_ptr<VMK::IVMKJob>, std::shared_ptr<VMK::WorkOperation>*) override {}
    bool isDdcThread(int) override { return false; }
    bool reserved() override { return false; }
    bool stepVcpScaled(int, int, int, std::list<int>&) override { return false; }
    bool stepVcp(int, int, std::list<int>&) override { return false; }
    bool setVcpAll(int, int, std::list<int>&) override { return false; }
    bool getVcpAll(int, std::list<int>&) override { return false; }
    bool resetAll(int, std::list<int>&) override { return false; }
    void snapshotVcp(int) override {}
    void clearSnapshot() override {}
    bool stepVcpScaled2(int, int, int, std::list<int>&) override { return false; }
    bool getDdcApiName(int, std::wstring&) override { return false; }
    bool getCapabilityModel(int, std::wstring&) override { return false; }

private:
    bool running() { return getState() == VMK::kPluginRunning; }
    void write(int display, int code, int value, bool waited);

    mutable std::mutex mutex_;
    std::map<std::pair<int, int>, int> values_;
    std::set<std::tuple<int, int, int>> ignored_;
    std::vector<VcpWrite> writes_;
};

} // namespace test
