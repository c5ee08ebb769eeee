#pragma once
// The machine's Windows services (<services> in the description): their names, whether they
// run and in which process, and the control codes programs sent them. A service may have a
// program behind it that does something while it runs (serves pipes, for one).
#include "sim/Machine.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class Desktop;

// What a service's process does while the service runs.
class ServiceProgram {
public:
    virtual ~ServiceProgram() = default;
    // Called as the service starts in the process `processId`, and as it stops.
    virtual void started(uint32_t processId) = 0;
    virtual void stopped() = 0;
};

class Services : public Component {
public:
    struct Status {
        bool running = false;
        uint32_t processId = 0; // 0 while stopped
    };
    struct Control {
        uint64_t timeUs; // machine time the code arrived
        uint32_t code;
    };

    // Reads the <services> section and starts the services described as running.
    explicit Services(Machine& machine);
    ~Services() override;

    // Names are compared without regard to case. Nothing for a service the machine lacks.
    std::optional<Status> status(const std::wstring& name) const;
    // Delivers a control code (ControlService); false when the service does not run.
    bool control(const std::wstring& name, uint32_t code);
    // The codes the service received, oldest first.
    std::vector<Control> controls(const std::wstring& name) const;
    // Starts the service in a new process, or stops it and ends its process; false when it
    // is missing or already in that state.
    bool start(const std::wstring& name);
    bool stop(const std::wstring& name);
    // The program behind the service, null for a service that only exists.
    ServiceProgram* program(const std::wstring& name);
    // A manager that refuses every program (OpenSCManager fails with access denied), as a
    // locked-down machine's does.
    void setManagerRefused(bool refused);
    bool managerRefused() const;

private:
    struct Service {
        std::wstring name;
        std::wstring image;
        std::unique_ptr<ServiceProgram> program;
        Status status;
        std::vector<Control> controls;
    };

    Service* find(const std::wstring& name);
    const Service* find(const std::wstring& name) const;
    // Starts the service's process and its program: mutex_ held, or from the constructor.
    void launch(Service& service);

    Machine& machine_;
    // Resolved at construction: asking the machine for a part under mutex_ would take the
    // machine's lock after this one, the reverse of the order in which the machine builds this.
    Desktop& desktop_;
    mutable std::recursive_mutex mutex_;
    std::vector<Service> services_;
    bool managerRefused_ = false;
};

} // namespace sim
