#pragma once
// The machine with the Intel graphics control library (support/IntelControlMachineDescription.h)
// and the display system that enumerates on it.
#include "support/IntelControlMachineDescription.h"
#include "support/MachineTest.h"

#include <VMKDisplaySystem.h>
#include <vendors/IntelControlDisplay.h>

#include <sim/intelcontrol/ControlLibrary.h>

#include <string>
#include <vector>

namespace test {

class IntelControlTestMachine : public MachineTest {
protected:
    static constexpr std::uint32_t kDellPort = 0x10001;
    static constexpr std::uint32_t kBenqPort = 0x30001;

    explicit IntelControlTestMachine(const IntelControlMachineOptions& options = {}, double clockSpeed = kFast);
    ~IntelControlTestMachine() override;

    // EnumerateDisplays(0) of the display system.
    bool enumerate();
    // The display on `port` of the last enumeration, or null.
    CIntelControlDisplay* controlDisplay(std::uint32_t port);
    std::vector<VMKSDK::IDisplay*> displays();
    std::vector<std::string> driverNames();

    sim::ControlLibrary& library() { return machine().component<sim::ControlLibrary>(); }

    CVMKDisplaySystem* system_ = nullptr;
};

} // namespace test
