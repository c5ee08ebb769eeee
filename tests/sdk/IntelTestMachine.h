#pragma once
// The machine with an Intel adapter and its CUI server (support/IntelMachineDescription.h) and
// the display system that the Intel drivers register their displays in.
#include "support/IntelMachineDescription.h"
#include "support/MachineTest.h"

#include <VMKDisplaySystem.h>
#include <vendors/IntelDisplay.h>

#include <sim/intelcui/IntelCui.h>

#include <vector>

namespace test {

class IntelTestMachine : public MachineTest {
protected:
    explicit IntelTestMachine(const IntelMachineOptions& options = {});
    ~IntelTestMachine() override;

    // The Intel display on `port` in the display system, or null.
    CIntelDisplay* intelDisplay(std::uint32_t port);
    std::vector<VMKSDK::IDisplay*> displays();
    sim::IntelCui& cui() { return machine().component<sim::IntelCui>(); }

    CVMKDisplaySystem* system_ = nullptr;
};

} // namespace test
