#pragma once
// A machine whose companion service runs (or not), and the service client over it with the
// product's service and pipe names.
#include "support/BusProduct.h"
#include "support/MachineTest.h"

#include <ServicePlugin.h>

#include <sim/CompanionService.h>
#include <sim/Services.h>

#include <windows.h>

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

class ServiceClientTest : public MachineTest {
protected:
    explicit ServiceClientTest(std::string description = companionMachine());

    sim::Services& services() { return machine().component<sim::Services>(); }
    sim::CompanionService& service();
    std::vector<sim::CompanionService::Request> requests() { return service().requests(); }
    // A window of a simulated program: WS_OVERLAPPEDWINDOW at (100, 100)-(500, 400).
    HWND programWindow();
    RECT rectOf(HWND window);

    NamedProduct product;
    VMK::ServicePlugin plugin{&product};
};

} // namespace test
