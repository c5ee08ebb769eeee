/*
 * Keeps one simulated I2C bus per monitor id, with the DDC/CI responders attached to it. The
 * constructor pairs each monitor element of the description's adapters with the display state's
 * monitor at the same position, and attaches a responder for each one that has a ddcci element.
 * attach keeps every responder it makes but binds only the newest to the bus address; detach
 * unbinds it and clears active. The public methods take mutex_, and connection() relies on its
 * callers holding it.
 */
#include "sim/ddcci/DdcCiMonitors.h"

#include "sim/Displays.h"
#include "sim/Text.h"

namespace sim {

DdcCiMonitors::DdcCiMonitors(Machine& machine) : machine_(machine)
{
    // The displays part names the monitors (an id of their own, or one it gives them); its
    // monitors are those of the description, in the order they appear there.
    const DisplayState displays = machine.component<Displays>().state();
    size_t index = 0;
    for (pugi::xml_node adapter : machine.description().child("displays").children("adapter"))
        for (pugi::xml_node monitor : adapter.children("monitor")) {
            if (index >= displays.monitors.size())
                return;
            // index advances for every monitor element, with or without ddcci, so the pairing
            // stays by position.
            const std::string id = toUtf8(displays.monitors[index++].id);
            if (const pugi::xml_node ddcci = monitor.child("ddcci"))
                attach(id, DdcCiDescription::parse(ddcci));
        }
}

DdcCiMonitors::Connection& DdcCiMonitors::connection(const std::string& monitorId)
{
    Connection& connection = connections_[monitorId];
    // The bus is made on the first use of an id, so bus() and detach() on an unknown id create
    // one.
    if (!connection.bus)
        connection.bus = std::make_unique<I2cBus>(machine_.clock());
    return connection;
}

I2cBus& DdcCiMonitors::bus(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    return *connection(monitorId).bus;
}

DdcCiResponder* DdcCiMonitors::responder(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    const auto found = connections_.find(monitorId);
    return found == connections_.end() ? nullptr : found->second.active;
}

DdcCiResponder& DdcCiMonitors::attach(const std::string& monitorId, DdcCiDescription description)
{
    std::lock_guard lock(mutex_);
    Connection& link = connection(monitorId);
    link.responders.push_back(std::make_unique<DdcCiResponder>(machine_.clock(), std::move(description)));
    link.active = link.responders.back().get();
    link.bus->attach(DdcCiResponder::kAddress, link.active);
    return *link.active;
}

void DdcCiMonitors::detach(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    Connection& link = connection(monitorId);
    link.bus->detach(DdcCiResponder::kAddress);
    link.active = nullptr;
}

} // namespace sim
