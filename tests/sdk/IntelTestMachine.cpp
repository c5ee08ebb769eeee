/*
 * Builds the machine from the Intel description with kFast, then creates a display system, makes
 * it the global g_displaySystem and initialises it before any test's driver registers displays
 * there; the destructor releases it. displays() walks that system's list afresh on each call, and
 * intelDisplay filters the list by port.
 */
#include "IntelTestMachine.h"

#include <DriverFactory.h>

namespace test {

IntelTestMachine::IntelTestMachine(const IntelMachineOptions& options)
    : MachineTest(kFast, intelMachineDescription(options))
{
    system_ = new CVMKDisplaySystem;
    g_displaySystem = system_;
    system_->Initialize("SDK");
}

IntelTestMachine::~IntelTestMachine()
{
    system_->Release();
}

std::vector<VMKSDK::IDisplay*> IntelTestMachine::displays()
{
    std::vector<VMKSDK::IDisplay*> all;
    for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay())
        all.push_back(display);
    return all;
}

CIntelDisplay* IntelTestMachine::intelDisplay(std::uint32_t port)
{
    for (VMKSDK::IDisplay* display : displays()) {
        auto* intel = dynamic_cast<CIntelDisplay*>(display);
        if (intel && intel->GetVendorInfoValue() == port)
            return intel;
    }
    return nullptr;
}

} // namespace test
