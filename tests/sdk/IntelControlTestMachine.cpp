/*
 * Builds the simulated machine from the options and puts one display system on it, named in the
 * global pointer and initialized as "SDK". The helpers enumerate, list the displays and find
 * control displays through that system, and the destructor releases it.
 */
#include "IntelControlTestMachine.h"

namespace test {

IntelControlTestMachine::IntelControlTestMachine(const IntelControlMachineOptions& options, double clockSpeed)
    : MachineTest(clockSpeed, intelControlMachineDescription(options))
{
    system_ = new CVMKDisplaySystem;
    // The global pointer is set before Initialize, so it already names this system while it
    // initializes.
    g_displaySystem = system_;
    system_->Initialize("SDK");
}

IntelControlTestMachine::~IntelControlTestMachine()
{
    system_->Release();
}

bool IntelControlTestMachine::enumerate()
{
    return system_->EnumerateDisplays(0);
}

std::vector<VMKSDK::IDisplay*> IntelControlTestMachine::displays()
{
    std::vector<VMKSDK::IDisplay*> all;
    // Walks the system's own first/next cursor, so each call lists the displays from the start
    // again.
    for (VMKSDK::IDisplay* display = system_->GetFirstDisplay(); display; display = system_->GetNextDisplay())
        all.push_back(display);
    return all;
}

CIntelControlDisplay* IntelControlTestMachine::controlDisplay(std::uint32_t port)
{
    for (VMKSDK::IDisplay* display : displays()) {
        auto* control = dynamic_cast<CIntelControlDisplay*>(display);
        // A display that is not a CIntelControlDisplay fails the cast and is skipped; null is
        // returned when no control display reports this port.
        if (control && control->GetVendorInfoValue() == port)
            return control;
    }
    return nullptr;
}

std::vector<std::string> IntelControlTestMachine::driverNames()
{
    std::vector<std::string> names;
    system_->GetDriverNames(names);
    return names;
}

} // namespace test
