#pragma once
// The machine's monitor connections as DDC/CI sees them: one I2C bus per monitor, keyed by the
// monitor's identity, with a DDC/CI responder on it for each monitor that speaks DDC/CI.
#include "sim/I2cBus.h"
#include "sim/Machine.h"
#include "sim/ddcci/DdcCiResponder.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

class DdcCiMonitors : public Component {
public:
    // Gives every monitor of the description that has a <ddcci> section its responder.
    explicit DdcCiMonitors(Machine& machine);

    // The bus of a monitor's connection, made on first use; it lives as long as the machine.
    I2cBus& bus(const std::string& monitorId);
    // The monitor's DDC/CI side, or null when it does not speak DDC/CI.
    DdcCiResponder* responder(const std::string& monitorId);
    // Gives a monitor a DDC/CI side, replacing the one it had.
    DdcCiResponder& attach(const std::string& monitorId, DdcCiDescription description);
    // The monitor stops speaking DDC/CI.
    void detach(const std::string& monitorId);

private:
    struct Connection {
        std::unique_ptr<I2cBus> bus;
        // Replaced responders are kept: a transaction in progress may still hold one.
        std::vector<std::unique_ptr<DdcCiResponder>> responders;
        DdcCiResponder* active = nullptr;
    };

    Connection& connection(const std::string& monitorId);

    Machine& machine_;
    std::mutex mutex_;
    std::map<std::string, Connection> connections_;
};

} // namespace sim
