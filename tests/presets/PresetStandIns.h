#pragma once
// Stand-ins for the DDC/CI (2) and displays (3) plug-ins around the presets plug-in: they run at
// once, record every call with whether it came after their stop, and the DDC/CI one holds its
// writes at a gate while a test asks it to.
#include "support/DdcDefaults.h"
#include "support/DisplayDefaults.h"

#include <DisplayInfo.h>
#include <PlugInBase.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace test {

// Calls that reached either stand-in once it had begun to stop, over the stand-ins' lives.
std::atomic<int>& lateCalls();

// Its getVcp posts no read, as the plug-in does while it enumerates again.
class DdcStandIn : public VMK::PlugInBase, public DdcDefaults {
public:
    using Write = std::tuple<int, int, int>; // display, code, value

    explicit DdcStandIn(VMK::IProduct* product) : PlugInBase(product, VMK::kDdcPluginId) {}
    void init() override { enterState(VMK::kPluginRunning); }

    bool setVcpSync(int display, int code, int value) override;
    bool getVcpSync(int display, int code, int& type, int& maximum, int& current) override;

    // Writes wait at the gate from now on, until let through.
    void closeGate();
    // Lets `count` waiting or later writes through.
    void letThrough(int count);
    void openGate();
    // Waits (bounded far beyond any delay) until a write waits at the gate; false if none came.
    bool waitForWriteAtGate();
    std::vector<Write> writes() const;
    std::vector<std::pair<int, int>> reads() const;
    // Monitor values getVcpSync answers, by (display, code); an absent one does not answer.
    void setValue(int display, int code, int value);
    // The values the capabilities list for a code (`listed` false: the code is not listed).
    void list(int code, std::list<int> values, bool listed = true);
    // setVcpSync of this code answers that the monitor did not take the value.
    void refuseWrites(int code);
    // Writes made with setVcp, which waits for nothing.
    std::vector<Write> asyncWrites() const;
    // Called before each write is recorded, on the writing thread.
    std::function<void()> onWrite;

    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*) override;
    bool getVcpValues(int display, int code, std::list<int>& values) override;
    // The monitor values set with setValue stand for the cache.
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;

private:
    void noteCall();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool gated_ = false;
    int passes_ = 0;
    int waiting_ = 0;
    std::vector<Write> writes_;
    std::vector<Write> asyncWrites_;
    std::map<int, std::list<int>> listed_;
    std::vector<std::pair<int, int>> reads_;
    std::map<std::pair<int, int>, int> values_;
    std::set<int> refused_;
};

class DisplaysStandIn : public VMK::PlugInBase, public DisplayDefaults {
public:
    // The active displays every stand-in built from now on reports; the first is current.
    static std::list<VMK::DisplayInfo>& configured();
    // A digital display with this id, model id and serial.
    static VMK::DisplayInfo record(DWORD id, const std::wstring& modelId, const std::wstring& serial);

    explicit DisplaysStandIn(VMK::IProduct* product);
    void init() override { enterState(VMK::kPluginRunning); }

    DWORD getCurrentDisplay() override;
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override;
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records) override;
    // The displays it reports from now on, as after a monitor was unplugged or came back.
    void setActive(std::list<VMK::DisplayInfo> records);

private:
    void noteCall();

    mutable std::mutex recordsMutex_;
    std::list<VMK::DisplayInfo> records_;
};

} // namespace test
