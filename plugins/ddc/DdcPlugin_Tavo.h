#pragma once
// The brand's DDC/CI plug-in (id 2). Over the base plug-in it gives brand channels, reads more
// values at enumeration, never reads the colour and preset codes on demand (their reads upset
// the brand's monitors), polls the brand's VCP 0xFC every 3000 ms, and serves an external monitor
// that answers nothing through Windows through the display SDK's back end, when it answers there.
#include "DdcChannel_Tavo.h"
#include "DdcPlugin.h"
#include "IDdcLookup.h"
#include "IDdcMobaTavo.h"
#include "IDdcUpdate.h"
#include "IDdc_Native.h"

#include <TimerToken.h>

#include <atomic>

namespace VMK {

class DdcPlugin_Tavo : public DdcPlugin, public IDdcMobaTavo, public IDdcUpdate, public IDdcLookup, public IDdc_Native {
public:
    static constexpr UINT kUpdateTimerId = 0x7000;
    static constexpr UINT kUpdateIntervalMs = 3000;
    // The brand's code the update timer polls.
    static constexpr int kBrandStatusCode = 0xFC;
    static constexpr int kDisplayModeCode = DdcChannel_Tavo::kDisplayModeCode;
    static constexpr int kMobaDisplayMode = 20;
    // A display mode whose monitor needs longer after a change of display settings.
    static constexpr int kSlowDisplayMode = 32;
    static constexpr int kSlowDisplayModeDelayMs = 1200;

    explicit DdcPlugin_Tavo(IProduct* product);
    ~DdcPlugin_Tavo() override;

    // The base's start, then the update timer.
    void init() override;
    void shutdown() override;
    // Publisher 3: "SettingChanged" makes a current display in the slow display mode wait
    // longer before its next transaction; then as the base.
    void onDataEvent(int id, DataEventArgs* args) override;

    std::shared_ptr<IDdcChannel> createChannel(int display) override;
    void createSdkApi() override;
    // Names a panel-named monitor from its capabilities, reads the application key (which decides
    // whether the display mode is read) and returns the rest of the brand's codes.
    std::vector<int> prepareEnumeration(const DisplayInfo& record) override;
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;

    // Whether a code is only ever answered from the cache.
    static bool isNeverReadOnDemand(int code) noexcept;

    // IDdcMobaTavo
    bool isMobaSupported(int display) override;
    // IDdcUpdate
    bool reenumerate() override;
    // IDdcLookup
    bool isReady() override;
    // IDdc_Native
    void useNativeDriver() override;
    bool isNativeDriver() override;
    void routeToNativeDriver(int display, bool native) override;
    bool isNativeDriverFor(int display) override;
    bool triesLater(int display) override;

private:
    // On the main thread every 3000 ms: reads VCP 0xFC of the brand's monitors that list it.
    void updateBrandStatus();
    // The codes the enumeration reads of a display, the application key read already: on the
    // brand's monitors every code of the list (their strings leave out codes the brand uses), on
    // others only the codes their capabilities list.
    std::vector<int> enumerationCodes(const DisplayInfo& record, IDdcChannel& channel);
    // A monitor whose EDID names it after its panel takes the model its capabilities name.
    void renameFromCapabilities(const DisplayInfo& record);

    std::atomic<bool> m_native{false}; // the display SDK's back end is in use; never cleared
    TimerToken m_updateTimer;          // the update timer while it runs
};

} // namespace VMK
