#pragma once
// A machine whose companion service runs (or not), and the service client over it with the
// product's service and pipe names.
#include "support/BusProduct.h"
#include "support/MachineTest.h"

#include <ServicePlugin.h>

#include <sim/CompanionService.h>
#include <sim/NamedPipes.h>
#include <sim/Services.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace test {

// The default machine with the companion service installed; `running` starts it at boot.
std::string companionMachine(bool running = true, bool markerWindow = true);

// A product that names the service and its pipes as the program's product does.
class NamedProduct : public BusProduct {
public:
    std::wstring getServiceName(int which) override;
};

// A window of a simulated program on the current machine: WS_OVERLAPPEDWINDOW at
// (100, 100)-(500, 400).
HWND programWindow();

// Stands in for a pipe without a service behind it, to see whether anyone calls.
class WatchingPipe : public sim::PipeResponder {
public:
    uint32_t processId() const override { return 4; }
    std::optional<std::vector<uint8_t>> answer(const std::vector<uint8_t>&) override
    {
        ++calls;
        return std::vector<uint8_t>{};
    }
    int calls = 0;
};

class ServiceClientTest : public MachineTest {
protected:
    explicit ServiceClientTest(std::string description = companionMachine());

    sim::Services& services() { return machine().component<sim::Services>(); }
    sim::CompanionService& service();
    std::vector<sim::CompanionService::Request> requests() { return service().requests(); }
    RECT rectOf(HWND window);

    NamedProduct product;
    VMK::ServicePlugin plugin{&product};
};

} // namespace test
