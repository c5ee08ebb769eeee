#pragma once
// What a program told the system about itself that has no further effect on this machine:
// its restart registration, DPI awareness, COM and common-control initialisation, browser
// features and GDI+ sessions. Kept so that tests can see the program asked for them.
#include "sim/Machine.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace sim {

class ProcessSettings : public Component {
public:
    struct Restart {
        std::wstring commandLine;
        uint32_t flags = 0;
    };

    explicit ProcessSettings(Machine& machine);

    void setRestart(std::optional<Restart> restart);
    std::optional<Restart> restart() const;

    // The awareness the process declared (PROCESS_DPI_AWARENESS values; 1 for the older
    // system-wide call), or none.
    void setDpiAwareness(int awareness);
    std::optional<int> dpiAwareness() const;

    // Threads that initialised COM and have not uninitialised it.
    void changeComThreads(int delta);
    int comThreads() const;

    // The common-control classes initialised so far (ICC_* bits).
    void addCommonControls(uint32_t classes);
    uint32_t commonControls() const;

    // Browser-control features set for the process, by feature number.
    void setBrowserFeature(int feature, bool enabled);
    std::optional<bool> browserFeature(int feature) const;

    // GDI+ sessions started and not shut down.
    void changeGdiplusSessions(int delta);
    int gdiplusSessions() const;

private:
    mutable std::mutex mutex_;
    std::optional<Restart> restart_;
    std::optional<int> dpiAwareness_;
    int comThreads_ = 0;
    uint32_t commonControls_ = 0;
    std::map<int, bool> browserFeatures_;
    int gdiplusSessions_ = 0;
};

} // namespace sim
