#pragma once
// The machine with two NVIDIA GPUs and three monitors (support/NvidiaMachineDescription.h) and
// the display system that enumerates on it.
#include "support/MachineTest.h"
#include "support/NvidiaMachineDescription.h"

#include <VMKDisplaySystem.h>
#include <vendors/NVDisplay.h>

#include <sim/I2cBus.h>
#include <sim/nvapi/NvApiLibrary.h>

#include <string>
#include <vector>

namespace test {

class NvidiaTestMachine : public MachineTest {
protected:
    explicit NvidiaTestMachine(const NvidiaMachineOptions& options = {}, double clockSpeed = kFast);
    ~NvidiaTestMachine() override;

    // EnumerateDisplays(0) of the display system.
    bool enumerate();
    // The display on `port` of the last enumeration, or null.
    CNVDisplay* nvDisplay(std::uint32_t port);
    std::vector<VMKSDK::IDisplay*> displays();
    std::vector<std::string> driverNames();

    sim::NvApiLibrary& nvapi() { return machine().component<sim::NvApiLibrary>(); }
    sim::I2cBus& bus(const std::string& monitorId);

    CVMKDisplaySystem* system_ = nullptr;
};

} // namespace test
