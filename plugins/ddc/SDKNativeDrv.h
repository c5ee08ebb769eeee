#pragma once
// The DDC back end over the display SDK: it owns the process's display system, wraps each SDK
// display in a DTDisplay bound to the displays plug-in's id of the same monitor, and keeps each
// monitor's capabilities string in the user's registry (SdkCapabilitiesKey.h), so that it is
// read over DDC/CI once and loaded from there at every later enumeration. One critical section
// serialises every SDK request, each followed by 50 ms of rest for the bus; any thread may call.
// Progress of an enumeration, and the displays it leaves out, go to the standard output.
#include "DTDisplay.h"
#include "ISdkAPI.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

class CVMKDisplaySystem;

namespace VMK {

class IDisplay;
class IProduct;

class SDKNativeDrv : public ISdkAPI {
public:
    // The rest after every request, inside the section.
    static constexpr DWORD kRequestRestMs = 50;
    static constexpr DWORD kSpinCount = 1024;

    // Whether the back end serves a display (the displays plug-in's id); empty: every display.
    using Serves = std::function<bool(int display)>;

    // Creates and initialises the display system ("SDK") and enumerates at once, reading the
    // capabilities of the monitors it serves that the registry does not know yet. The others'
    // are read only when asked for, and with `serves` given they are not even asked whether
    // they speak DDC/CI until they are addressed.
    explicit SDKNativeDrv(IProduct* product, Serves serves = {});
    // Drops the wrappers and releases the display system.
    ~SDKNativeDrv() override;
    SDKNativeDrv(const SDKNativeDrv&) = delete;
    SDKNativeDrv& operator=(const SDKNativeDrv&) = delete;

    bool open() override;
    bool close() override;
    bool setVcp(int display, int code, int value) override;
    // The outputs are written only when the display has a wrapper.
    bool getVcp(int display, int code, int* type, int* maximum, int* current) override;
    bool sendRaw(int display, const BYTE* bytes, int* length) override;
    bool receiveRaw(int display, BYTE* buffer, int* length) override;
    bool writeI2C(int display, const BYTE* bytes, int* length) override;
    bool readI2C(int display, BYTE* buffer, int* length) override;
    // The SDK display's whole text, up to its first zero byte. Asking reads a monitor whose
    // string failed at an enumeration again (once per enumeration).
    bool getCapabilityString(int display, std::wstring& text) override;
    // Loads the display's capabilities from the registry; rests only when its key opened.
    bool loadCapabilities(int display) override;
    // The record of the SDK's current driver, for any display; no lock, no rest.
    bool getDriverInfo(int display, sDriverInfo* info) override;
    // Enumerates again; true even when nothing was found.
    bool reenumerate() override;
    // For a display given to this back end after its enumeration: its monitor is asked now
    // whether it speaks DDC/CI, as the enumeration asks those it serves, and not inside its
    // first request.
    void detectDdc(int display);
    bool isReady() override;

    // The key of a wrapper: driver type in the high half, display id in the low half.
    static std::uint64_t wrapperKey(DWORD displayId, int driverType) noexcept
    {
        return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(driverType)) << 32) | displayId;
    }

private:
    using WrapperMap = std::map<std::uint64_t, std::shared_ptr<DTDisplay>>;

    // Runs `call` on the display's wrapper inside the section and rests; false without one.
    template <class Call>
    bool locked(int display, Call call);
    // Replaces the wrappers; true when the SDK listed a display. Inside the section (or the
    // constructor).
    bool enumerate();
    // Wraps and binds every SDK display.
    bool wrapDisplays(IDisplay* displays);
    // Loads each DDC/CI monitor's capabilities from the registry, or reads and stores them.
    void cacheCapabilities();
    // Reads the monitor's string into the SDK display and stores it when it was read whole;
    // `stored` (possibly empty) is what the registry holds.
    bool readAndStoreCapabilities(DTDisplay& wrapper, const std::string& path, HKEY storedKey,
                                  const std::string& stored, std::string& text);
    // The display's wrapper, found by its stored key or, without one, by its EDID (the key is
    // then stored); null when none. Inside the section.
    std::shared_ptr<DTDisplay> wrapperOf(int display);
    IDisplay* displays() const;

    IProduct* m_product;                     // owns the displays plug-in; not owned
    Serves m_serves;                         // the displays whose capabilities an enumeration reads
    CVMKDisplaySystem* m_system = nullptr;   // the process's display system; owned
    WrapperMap m_wrappers;                   // by wrapperKey(); under m_section
    // Monitors (by EDID) whose capabilities could not be read: enumerations do not ask them
    // again until they are unplugged or a client asks for their string. Under m_section.
    std::set<std::string> m_unreadable;
    std::atomic<bool> m_ready{true};         // an enumeration found a display
    CRITICAL_SECTION m_section;              // every SDK request and enumeration
};

} // namespace VMK
