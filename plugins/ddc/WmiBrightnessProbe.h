#pragma once
// Asks WMI once for the monitors whose brightness Windows controls itself (root\WMI,
// WmiMonitorBrightness) and keeps the first one's instance name. Built-in laptop panels are
// listed there under a name that holds their PnP id between backslashes, so a channel can tell
// a panel that has no DDC/CI from an external monitor that is failing. The query runs at most
// once per probe object, on the first call; the caller's thread must have joined a COM
// apartment.
#include "MapLock.h"

#include <string>

namespace VMK {

class WmiBrightnessProbe {
public:
    // What the probe answers when the query failed or found nothing.
    static constexpr const wchar_t* kUnknown = L"unknown";

    WmiBrightnessProbe() = default;
    WmiBrightnessProbe(const WmiBrightnessProbe&) = delete;
    WmiBrightnessProbe& operator=(const WmiBrightnessProbe&) = delete;

    // The instance name, or kUnknown. Any thread.
    std::wstring instanceName();

private:
    // The query itself; kUnknown on any failure.
    static std::wstring query();

    // Guards answer_.
    MapLock lock_;
    // Empty until the first call.
    std::wstring answer_;
};

} // namespace VMK
