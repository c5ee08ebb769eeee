#pragma once
// A desk whose two monitors are each wired to a USB-to-I2C bridge of the "VmkService" service,
// and the three pipes of that service as a client sees them.
#include "support/MachineTest.h"

#include <sim/UsbI2cBridgeService.h>

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Bridge 1: "dell" (DDC/CI 2.1, EDID serial "J42MC774133I"); bridge 2: "aoc" (no DDC/CI,
// EDID without serial).
std::string bridgeDeskDescription();

class BridgeServiceTest : public MachineTest {
protected:
    BridgeServiceTest() : MachineTest(kFast, bridgeDeskDescription()) {}

    sim::UsbI2cBridgeService& service();
    uint32_t serviceProcessId();
    // One CallNamedPipe transaction on a pipe of the service; the reply, or nothing on failure.
    std::optional<std::vector<uint8_t>> call(sim::UsbI2cBridgeService::Pipe pipe, const std::vector<uint8_t>& request,
                                             DWORD replySize = 128);
    static std::vector<uint8_t> header(uint32_t first, uint32_t bridge, uint32_t third, uint32_t fourth);
    static std::vector<uint8_t> text(const std::string& text) { return {text.begin(), text.end()}; }
};

} // namespace test
