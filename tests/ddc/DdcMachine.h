#pragma once
// What the DDC tests share: machines whose monitors answer DDC/CI differently, a product that
// builds the real displays plug-in (and, when a test asks, a stand-in for the DDC plug-in's
// back-end switch), the monitor-configuration back end installed as the process's back end,
// and a reading of each monitor's bus log as DDC/CI requests.
#include "support/MachineTest.h"

#include <CurrentSdkApi.h>
#include <DisplaysManager.h>
#include <DisplaysOnlyProduct.h>
#include <IDdc_Native.h>
#include <IPlugin.h>
#include <SDKVistaDrv.h>

#include <sim/I2cBus.h>

#include <objbase.h>
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace test {

// One adapter, three sources: "mccs" (DisplayPort) speaks MCCS 2.1, "future" (HDMI) answers
// version 4.0, "mute" (HDMI) has no DDC/CI.
std::string ddcDeskDescription();
constexpr int kMccs = 0x10001;
constexpr int kFuture = 0x10002;
constexpr int kMute = 0x10003;
// The capabilities "mccs" sends.
extern const char* const kMccsCapabilities;

// A laptop: the built-in "panel" (eDP, EDID of an LG Display panel, brightness through WMI)
// and the external "mute" (HDMI); neither speaks DDC/CI.
std::string laptopDescription();
constexpr int kPanel = 0x10001;
constexpr int kLaptopExternal = 0x10002;

// The DDC plug-in's back-end switch, as the brand's plug-in offers it; counts the displays sent
// to the display SDK's back end. It makes no back end: a routed display is served as before.
class NativeSwitch : public VMK::IPlugin, public VMK::IDdc_Native {
public:
    int getId() override { return VMK::kDdcPluginId; }
    void init() override {}
    int getState() override { return VMK::kPluginRunning; }
    void addRef() override {}
    void release() override {}
    void shutdown() override {}
    void useNativeDriver() override
    {
        ++switches;
        native = true;
    }
    bool isNativeDriver() override { return native; }
    void routeToNativeDriver(int display, bool toNative) override
    {
        if (!toNative) {
            routed.erase(display);
            return;
        }
        ++switches;
        routed.insert(display);
    }
    bool isNativeDriverFor(int display) override { return native || routed.count(display) > 0; }
    bool triesLater(int) override { return false; }

    int switches = 0;
    bool native = false;
    std::set<int> routed; // displays routed to the SDK now
};

class DdcProduct : public VMK::DisplaysOnlyProduct {
public:
    VMK::IPlugin* getPlugin(int id) override;

    // Plug-in 2 as the channels find it; null: there is none.
    VMK::IPlugin* ddcPlugin = nullptr;
};

// A DDC/CI request the host wrote, as the monitor's bus saw it.
struct Request {
    uint64_t timeMs;
    uint8_t opcode;           // 0x01 Get VCP, 0x03 Set VCP, 0xF3 capabilities
    std::vector<uint8_t> data; // after the opcode
    bool acknowledged;
};

class DdcTest : public MachineTest {
protected:
    DdcTest(double speed, std::string description);
    ~DdcTest() override;

    // The displays plug-in's view, the product's storage.
    VMK::IDisplay& displays();
    DdcProduct& product() { return *product_; }
    // "<identity>-<video input>" of a display: where its capabilities are stored.
    std::wstring capabilitiesKey(int display);
    std::wstring storedCapabilities(int display);

    // Installs the monitor-configuration back end (its enumeration probes every display).
    void installVistaBackEnd();

    sim::I2cBus& bus(const std::string& monitorId);
    // The requests written to a monitor since its log was last cleared, in order.
    std::vector<Request> requests(const std::string& monitorId);
    // Every bus transaction (write or read) to the monitor's DDC/CI address, with its time.
    std::vector<sim::I2cTransaction> transactions(const std::string& monitorId);
    // Get VCP requests of one code.
    static std::vector<Request> getVcpOf(const std::vector<Request>& all, uint8_t code);

private:
    std::unique_ptr<DdcProduct> product_;
    bool comInitialised_ = false;
};

} // namespace test
