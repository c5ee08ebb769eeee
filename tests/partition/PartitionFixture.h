#pragma once
// The partition plug-in inside the product's framework, with stand-ins for the displays plug-in
// (3) and the companion-service client (13) on a fresh simulated machine (its registry and disk
// hold the settings), and a stand-in dispatcher that records every partition message.
#include "support/DisplayDefaults.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/ServiceDefaults.h"

#include <DesktopPartitonPlugin.h>
#include <IDataEvent.h>
#include <PartitionMessageQueue.h>
#include <PartitionMgr.h>
#include <PlugInBase.h>
#include <Product.h>
#include <VMKThread.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace test {

// Screens numbered from 1 in list order; an id that names none is screen 1, as the displays
// plug-in answers. Its start is held back while asked, so that a test subscribes first.
class PartitionDisplays : public VMK::PlugInBase, public DisplayDefaults {
public:
    static std::vector<VMK::DisplayInfo>& configured();
    static bool& holdStart();
    // An active display.
    static VMK::DisplayInfo screen(DWORD id, const std::wstring& model, const std::wstring& serial,
                                   const std::wstring& name = L"Monitor");

    explicit PartitionDisplays(VMK::IProduct* product);
    void init() override;
    void run() { enterState(VMK::kPluginRunning); }
    void setScreens(const std::vector<VMK::DisplayInfo>& screens);

    int getScreenIndex(DWORD display) override;
    DWORD getScreenId(int index) override;
    bool getScreenInfo(int index, VMK::DisplayInfo& record) override;
    bool getScreenInfos(std::list<VMK::DisplayInfo>& records) override;
    bool getActiveDisplayInfos(std::list<VMK::DisplayInfo>& records) override;
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override;
    DWORD getCurrentScreen() override;
    void getUid(const VMK::DisplayInfo& record, std::wstring& uid) override;

private:
    std::vector<VMK::DisplayInfo> screens() const;

    mutable std::mutex mutex_;
    std::vector<VMK::DisplayInfo> screens_;
};

class ServiceStandIn : public VMK::PlugInBase, public ServiceDefaults {
public:
    explicit ServiceStandIn(VMK::IProduct* product) : PlugInBase(product, VMK::kServicePluginId) {}
    void init() override { enterState(VMK::kPluginRunning); }
};

// The dispatcher's place: a job thread of its own whose handler records each record (and frees
// its heap data, as the dispatcher does).
class RecordingDispatcher : public VMK::IPartitionMessageHandler {
public:
    struct Handled {
        int32_t message;
        INT_PTR value;
        INT_PTR data;
        HWND window;
        bool onDispatcherThread;
    };

    RecordingDispatcher();
    ~RecordingDispatcher() override;
    void attach(VMK::IExecute& execute, VMK::PartitionMessageQueue& queue = VMK::PartitionMessageQueue::process());
    void handlePartitionMessage(const VMK::PartitionMessage& record) override;
    // Everything queued so far has been handled (a job posted behind them has run).
    void drain();
    std::vector<Handled> handled() const;
    std::vector<int32_t> messages() const;
    void clear();
    // Called with each record before it is recorded and freed.
    std::function<void(const VMK::PartitionMessage&)> inspect;
    VMK::VMKThread& thread() { return *thread_; }

private:
    std::unique_ptr<VMK::VMKThread> thread_;
    VMK::IExecute* execute_ = nullptr;
    VMK::PartitionMessageQueue* queue_ = nullptr;
    mutable std::mutex mutex_;
    std::vector<Handled> handled_;
};

// Data events of publisher 1, with the machine time of each.
class PartitionEvents : public VMK::IDataEvent {
public:
    struct Event {
        std::wstring key;
        int monitor;
        int layout;
        uint64_t atMs;
    };
    void onDataEvent(int id, VMK::DataEventArgs* args) override;
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<Event> events() const;
    int count(const std::wstring& key) const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<Event> events_;
};

enum class PartitionKind { Base, Brand };

class PartitionTest : public MachineTest {
protected:
    explicit PartitionTest(double clockSpeed = 1.0) : MachineTest(clockSpeed) {}
    ~PartitionTest() override;

    // Starts the product on these screens with the dispatcher attached and the events recorded
    // from before the partition's start.
    void start(const std::vector<VMK::DisplayInfo>& screens, PartitionKind kind = PartitionKind::Base);
    void stop();
    VMK::DesktopPartitonPlugin& partition() { return *partition_; }
    PartitionDisplays& displays() { return *displays_; }
    VMK::Product& product() { return *product_; }
    // The product's user value under its key (and sub-key).
    bool userString(const std::wstring& name, std::wstring& value, const std::wstring& subKey = L"");
    // The partition folder in the roaming application data (with the brand's subfolder).
    std::wstring partitionFolder(PartitionKind kind);

    RecordingDispatcher dispatcher;
    PartitionEvents events;

private:
    std::unique_ptr<VMK::Product> product_;
    VMK::DesktopPartitonPlugin* partition_ = nullptr;
    PartitionDisplays* displays_ = nullptr;
};

// A monitor record with its work offsets.
VMK::PartitionMonitor monitorRecord(int number, RECT monitor, RECT workArea);

// Zone tables whose system work areas are given as data, as on a machine whose taskbar does
// not move.
class DataPartitionMgr : public VMK::PartitionMgr {
public:
    using PartitionMgr::PartitionMgr;
    std::map<int, RECT> systemAreas;

protected:
    bool systemWorkArea(int monitor, RECT& workArea) override;
};

// Two screens as the default machine shows them.
std::vector<VMK::DisplayInfo> twoScreens();

// The default machine's DELL (primary, \\.\DISPLAY1) and AOC (\\.\DISPLAY2) as screens of the
// displays plug-in.
VMK::DisplayInfo defaultMachineDell();
VMK::DisplayInfo defaultMachineAoc();

} // namespace test
