/*
 * Test fixture for a simulated NVIDIA machine: the constructor creates a display system, makes it
 * the global one and initialises it, and the destructor releases it. Its helpers wrap enumeration,
 * display listing and driver names, and reach the simulated DDC/CI bus of a named monitor.
 */
#include "NvidiaTestMachine.h"

#include <DisplayKey.h>
#include <DriverFactory.h>

#include <sim/ddcci/DdcCiMonitors.h>

namespace test {

NvidiaTestMachine::NvidiaTestMachine(const NvidiaMachineOptions& options, double clockSpeed)
    : MachineTest(clockSpeed, nvidiaMachineDescription(options))
{
    system_ = new CVMKDisplaySystem;
    g_displaySystem = system_;
    system_->Initialize("SDK");
}

NvidiaTestMachine::~NvidiaTestMachine()
{
    system_->Release();
}

bool NvidiaTestMachine::enumerate()
{
    return system_->EnumerateDisplays(0);
}

std::vector<VMKSDK::IDisplay*> NvidiaTestMachine::displays()
{
    std::vector<VMKSDK::IDisplay*> all;
    // The walk uses the system's own first/next cursor, so each call restarts it.
    for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay())
        all.push_back(display);
    return all;
}

CNVDisplay* NvidiaTestMachine::nvDisplay(std::uint32_t port)
{
    for (VMKSDK::IDisplay* display : displays()) {
        // Displays that are not CNVDisplay fail the cast and are skipped; the first match on
        // vendor info value wins.
        auto* nv = dynamic_cast<CNVDisplay*>(display);
        if (nv && nv->GetVendorInfoValue() == port)
            return nv;
    }
    return nullptr;
}

std::vector<std::string> NvidiaTestMachine::driverNames()
{
    std::vector<std::string> names;
    system_->GetDriverNames(names);
    return names;
}

sim::I2cBus& NvidiaTestMachine::bus(const std::string& monitorId)
{
    return machine().component<sim::DdcCiMonitors>().bus(monitorId);
}

} // namespace test
