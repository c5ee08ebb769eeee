/*
 * Builds the machine's services from the <services> element of its description and tracks each
 * one's running state, simulated process and control requests. Each service may carry a program
 * object, chosen by its child element, which is told when its process starts and stops. The
 * methods that read or change a service after construction take mutex_. find and launch take no
 * lock of their own and rely on their callers for it.
 */
#include "sim/Services.h"

#include "sim/CompanionService.h"
#include "sim/Desktop.h"
#include "sim/Text.h"
#include "sim/UsbI2cBridgeService.h"

#include <stdexcept>

namespace sim {

Services::Services(Machine& machine) : machine_(machine), desktop_(machine.component<Desktop>())
{
    std::vector<std::wstring> running;
    for (pugi::xml_node node : machine.description().child("services").children("service")) {
        Service service;
        service.name = fromUtf8(node.attribute("name").as_string());
        if (service.name.empty())
            throw std::runtime_error("services: a <service> needs a name");
        // Names are compared ignoring case, so "Spooler" after "spooler" counts as the same name
        // and throws.
        if (find(service.name))
            throw std::runtime_error("services: two services are named " + toUtf8(service.name));
        service.image = fromUtf8(node.attribute("image").as_string());
        // Without an image attribute the path is built from the name: a service "svc" runs
        // C:\Windows\System32\svc.exe.
        if (service.image.empty())
            service.image = L"C:\\Windows\\System32\\" + service.name + L".exe";
        // A <usb-i2c-bridge> child wins over <companion-service>; a service with neither has no
        // program.
        if (pugi::xml_node bridge = node.child("usb-i2c-bridge"))
            service.program = std::make_unique<UsbI2cBridgeService>(machine, bridge);
        else if (pugi::xml_node companion = node.child("companion-service"))
            service.program = std::make_unique<CompanionService>(machine, companion);
        // A missing running attribute means the service starts with the machine; names are
        // gathered here and launched only after every service is in the list.
        if (node.attribute("running").as_bool(true))
            running.push_back(service.name);
        services_.push_back(std::move(service));
    }
    // Nothing else sees the services before the machine has built this part: they start without
    // mutex_, which must never be taken inside the machine's lock.
    for (const std::wstring& name : running)
        launch(*find(name));
}

Services::~Services() = default;

Services::Service* Services::find(const std::wstring& name)
{
    for (Service& service : services_)
        if (equalsNoCase(service.name, name))
            return &service;
    return nullptr;
}

const Services::Service* Services::find(const std::wstring& name) const
{
    return const_cast<Services*>(this)->find(name);
}

std::optional<Services::Status> Services::status(const std::wstring& name) const
{
    std::lock_guard lock(mutex_);
    const Service* service = find(name);
    if (!service)
        return std::nullopt;
    return service->status;
}

bool Services::control(const std::wstring& name, uint32_t code)
{
    std::lock_guard lock(mutex_);
    Service* service = find(name);
    // A control is only logged, stamped with the machine clock in microseconds, and only for a
    // running service; nothing here passes it to the program.
    if (!service || !service->status.running)
        return false;
    service->controls.push_back({machine_.clock().nowUs(), code});
    return true;
}

std::vector<Services::Control> Services::controls(const std::wstring& name) const
{
    std::lock_guard lock(mutex_);
    const Service* service = find(name);
    // An unknown name gives an empty list, the same as a service never controlled; the list is a
    // copy taken under the lock.
    return service ? service->controls : std::vector<Control>{};
}

bool Services::start(const std::wstring& name)
{
    std::lock_guard lock(mutex_);
    Service* service = find(name);
    if (!service || service->status.running)
        return false;
    launch(*service);
    return true;
}

void Services::launch(Service& service)
{
    // A service runs under the account Windows gives services unless told otherwise.
    Desktop::ProcessTraits traits;
    traits.localSystem = true;
    // Status becomes running with the process id the desktop hands back, and the program hears of
    // the start after that, with the same id.
    service.status = {true, desktop_.startProcess(service.image, std::move(traits))};
    if (service.program)
        service.program->started(service.status.processId);
}

bool Services::stop(const std::wstring& name)
{
    std::lock_guard lock(mutex_);
    Service* service = find(name);
    if (!service || !service->status.running)
        return false;
    // The program is told before its process ends, and status is reset to its default afterwards
    // so that start can launch it again.
    if (service->program)
        service->program->stopped();
    desktop_.endProcess(service->status.processId);
    service->status = {};
    return true;
}

ServiceProgram* Services::program(const std::wstring& name)
{
    std::lock_guard lock(mutex_);
    Service* service = find(name);
    // The lock covers only the lookup; the program stays owned by its service entry, and later use
    // of the pointer is not guarded by mutex_.
    return service ? service->program.get() : nullptr;
}

void Services::setManagerRefused(bool refused)
{
    std::lock_guard lock(mutex_);
    // A flag kept under mutex_ for callers to set and read; nothing in this file acts on it.
    managerRefused_ = refused;
}

bool Services::managerRefused() const
{
    std::lock_guard lock(mutex_);
    return managerRefused_;
}

} // namespace sim
