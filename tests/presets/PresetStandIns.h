#pragma once
// Stand-ins for the DDC/CI (2) and displays (3) plug-ins around the presets plug-in: they run at
// once, record every call with whether it came after their stop, and the DDC/CI one holds its
// writes at a gate while a test asks it to.
#include <DisplayInfo.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <PlugInBase.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <list>
#include <map>
#include <mutex>
#include <tuple>
#include <utility>
#include <vector>

namespace test {

// Calls that reached either stand-in once it had begun to stop, over the stand-ins' lives.
std::atomic<int>& lateCalls();

class DdcStandIn : public VMK::PlugInBase, public VMK::IDdc {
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
    // Writes made with setVcp, which waits for nothing.
    std::vector<Write> asyncWrites() const;
    // Called before each write is recorded, on the writing thread.
    std::function<void()> onWrite;

    bool enumerate(std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool reset(int, std::list<int>&) override { return false; }
    bool refresh(int, std::list<int>&, int) override { return false; }
    bool refresh(int, std::list<int>&) override { return false; }
    bool setVcp(int display, int code, int value, std::shared_ptr<VMK::WorkOperation>*) override;
    // Posts no read, as the plug-in does while it enumerates again.
    bool getVcp(int, int, int&, int&, int&, std::shared_ptr<VMK::WorkOperation>*, int) override { return false; }
    bool getVcp(int, int, int&, int&, int&, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    bool getVcpValues(int display, int code, std::list<int>& values) override;
    bool hasVcpValue(int, int, int) override { return false; }
    // The monitor values set with setValue stand for the cache.
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;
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
};

class DisplaysStandIn : public VMK::PlugInBase, public VMK::IDisplay {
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

    int getDisplayIndex(DWORD) override { return 1; }
    DWORD resolveDisplay(DWORD display) override { return display; }
    int getScreenIndex(DWORD) override { return 1; }
    DWORD getScreenId(int) override { return 0; }
    DWORD findByUid(const std::wstring&, bool) override { return 0; }
    DWORD findByModelSerial(const std::wstring&, const std::wstring&, bool) override { return 0; }
    void getUid(const VMK::DisplayInfo&, std::wstring&) override {}
    DWORD setCurrentDisplay(DWORD display) override { return display; }
    bool getDisplayInfos(bool, std::list<VMK::DisplayInfo>& records) override { return getActiveDisplayInfos(records); }
    bool getEdid(DWORD, BYTE*, DWORD) override { return false; }
    DWORD findByEdid(const BYTE*, DWORD) override { return 0; }
    DWORD setCurrentScreen(DWORD display) override { return display; }
    DWORD getCurrentScreen() override { return 0; }
    bool getScreenInfo(int, VMK::DisplayInfo&) override { return false; }
    bool getScreenInfos(std::list<VMK::DisplayInfo>&) override { return false; }
    bool setNativeResolution(DWORD) override { return false; }
    void identify() override {}
    bool reEnumerate() override { return false; }
    void reEnumerateLater() override {}
    bool post(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*) override { return false; }
    bool getAllDisplayInfos(std::list<VMK::DisplayInfo>& records) override { return getActiveDisplayInfos(records); }
    bool setBackendKey(DWORD, std::int32_t, std::int32_t) override { return false; }
    bool getBackendKey(DWORD, std::int32_t[2]) override { return false; }

private:
    void noteCall();

    std::list<VMK::DisplayInfo> records_;
};

} // namespace test
