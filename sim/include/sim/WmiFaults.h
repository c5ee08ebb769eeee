#pragma once
// Switches that make one step of a WMI client fail, as a damaged WMI repository, a stopped
// WMI service or a locked-down machine does. A switched step answers its HRESULT (kept as
// its 32-bit value: the machine knows no Windows types) in place of success until cleared.
#include "sim/Machine.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>

namespace sim {

class WmiFaults : public Component {
public:
    enum class Step {
        CreateLocator,      // CoCreateInstance of the WBEM locator
        Connect,            // IWbemLocator::ConnectServer
        SetProxyBlanket,    // CoSetProxyBlanket on the namespace's services
        EnumerateInstances, // IWbemServices::CreateInstanceEnum and ExecQuery
    };

    explicit WmiFaults(Machine&) {}

    void fail(Step step, uint32_t hresult);
    void clear(Step step);
    // The HRESULT the step answers now, nothing when it succeeds.
    std::optional<uint32_t> failure(Step step) const;

private:
    mutable std::mutex mutex_;
    std::map<Step, uint32_t> failures_;
};

} // namespace sim
