#pragma once
// The DDC back end over Windows' monitor-configuration API (dxva2): every transaction goes to
// the physical monitor behind a display and is followed by 80 ms of rest for the monitor.
// Physical monitors are found per display adapter when the back end is made and at every
// re-enumeration. No lock: transactions come from the DDC thread, and an enumeration replaces
// the monitors only while no transaction runs.
#include "ISdkAPI.h"

#include <physicalmonitorenumerationapi.h>
#include <windows.h>

#include <map>
#include <vector>

namespace VMK {

class SDKVistaDrv : public ISdkAPI {
public:
    // The rest after every call to a monitor.
    static constexpr DWORD kMonitorRestMs = 80;
    static constexpr int kDriverCaps = 0x623;

    // Enumerates at once.
    SDKVistaDrv();
    ~SDKVistaDrv() override;
    SDKVistaDrv(const SDKVistaDrv&) = delete;
    SDKVistaDrv& operator=(const SDKVistaDrv&) = delete;

    bool open() override;
    bool close() override;
    bool setVcp(int display, int code, int value) override;
    bool getVcp(int display, int code, int* type, int* maximum, int* current) override;
    // Windows' error tells a monitor's "unsupported" and a value above its maximum from a failure.
    VcpAnswer readVcp(int display, int code, int* type, int* maximum, int* current) override;
    bool sendRaw(int display, const BYTE* bytes, int* length) override;
    bool receiveRaw(int display, BYTE* buffer, int* length) override;
    bool writeI2C(int display, const BYTE* bytes, int* length) override;
    bool readI2C(int display, BYTE* buffer, int* length) override;
    bool getCapabilityString(int display, std::wstring& text) override;
    VcpAnswer readCapabilities(int display, std::wstring& text) override;
    bool loadCapabilities(int display) override;
    // "Vista API", monitor-configuration API code, kDriverCaps, for any display.
    bool getDriverInfo(int display, sDriverInfo* info) override;
    bool reenumerate() override;
    bool isReady() override;

private:
    void enumerate();
    void releaseMonitors();
    // The physical monitor that serves a display, or null.
    HANDLE monitorOf(int display) const;

    // An enumeration has found monitors; never false again.
    bool ready_ = false;
    // Adapter number (from 1) -> the physical monitors behind its desktop monitor.
    std::map<int, std::vector<PHYSICAL_MONITOR>> monitors_;
};

} // namespace VMK
