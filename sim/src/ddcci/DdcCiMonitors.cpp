#include "sim/ddcci/DdcCiMonitors.h"

#include <stdexcept>

namespace sim {

DdcCiMonitors::DdcCiMonitors(Machine& machine) : machine_(machine)
{
    for (const pugi::xpath_node& found : machine.description().select_nodes(".//monitor[ddcci]")) {
        const pugi::xml_node monitor = found.node();
        const std::string id = monitor.attribute("id").value();
        if (id.empty())
            throw std::runtime_error("machine description: a <monitor> with <ddcci> has no id");
        const pugi::xml_node ddcci = monitor.child("ddcci");
        if (ddcci.attribute("supported").as_bool(true))
            attach(id, DdcCiDescription::parse(ddcci));
    }
}

DdcCiMonitors::Connection& DdcCiMonitors::connection(const std::string& monitorId)
{
    Connection& connection = connections_[monitorId];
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
