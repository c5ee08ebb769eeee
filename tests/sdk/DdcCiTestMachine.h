#pragma once
// A display system on the default machine with two SDK displays over the I2C test driver: the
// Dell on \\.\DISPLAY1 speaks DDC/CI (record 0), the AOC on \\.\DISPLAY2 does not (record 1).
// Each display's DDC/CI detection and its record's flags are brought about as an enumeration
// would. A scripted monitor can take the Dell's place on its bus.
#include "I2cTestDriver.h"
#include "support/MachineTest.h"

#include <Caching.h>
#include <VMKDisplaySystem.h>

#include <sim/ddcci/DdcCiMonitors.h>

#include <deque>
#include <vector>

namespace test {

using Bytes = std::vector<uint8_t>;

// Bytes followed by their DDC/CI reply checksum (the XOR of all, seeded with 0x50).
Bytes withReplyChecksum(Bytes bytes);

// Answers the host's reads with the replies it is given, in order (then null messages), and
// acknowledges every write.
class ScriptedMonitor : public sim::I2cDevice {
public:
    void script(std::vector<Bytes> replies) { replies_.assign(replies.begin(), replies.end()); }
    bool receive(const std::vector<uint8_t>&) override { return true; }
    std::optional<std::vector<uint8_t>> transmit(size_t length) override;

private:
    std::deque<Bytes> replies_;
};

class DdcCiTestMachine : public MachineTest {
protected:
    DdcCiTestMachine();
    ~DdcCiTestMachine() override;

    sim::I2cBus& dellBus() { return machine().component<sim::DdcCiMonitors>().bus("dell-s2817q"); }
    sim::DdcCiResponder& dellSide() { return *machine().component<sim::DdcCiMonitors>().responder("dell-s2817q"); }
    sDisplayCacheEntry& record(int index) { return g_pCaching->Section()->records[index]; }
    // Replaces the Dell's DDC/CI side by the scripted monitor.
    ScriptedMonitor& scripted();
    // What crossed the Dell's bus since the last clear: writes and reads in order.
    std::vector<sim::I2cTransaction> traffic() { return dellBus().log(); }

    CVMKDisplaySystem* system_ = nullptr;
    I2cTestDriver driver_;
    std::shared_ptr<I2cTestDisplay> dell = std::make_shared<I2cTestDisplay>(kDriverGeneric, 0, "\\\\.\\DISPLAY1");
    std::shared_ptr<I2cTestDisplay> aoc = std::make_shared<I2cTestDisplay>(kDriverGeneric, 1, "\\\\.\\DISPLAY2");

private:
    void enumerate(I2cTestDisplay& display, const char* monitorId);

    ScriptedMonitor scripted_;
};

} // namespace test
