/*
 * Builds a fixture with a started display system whose two test displays are connected through the
 * I2C test driver to simulated monitor buses. Their cache records are filled in as an enumeration
 * would do it. A scripted monitor can be attached at address 0x37 on the first display's bus. The
 * constructor makes the system global before Initialize, enumerates both displays, then clears the
 * bus log; the destructor detaches the scripted monitor before releasing the system.
 */
#include "DdcCiTestMachine.h"

namespace test {

// For {0x6E, 0x80}: 0x50 ^ 0x6E = 0x3E, and 0x3E ^ 0x80 = 0xBE, so the null reply is 6E 80 BE.
Bytes withReplyChecksum(Bytes bytes)
{
    uint8_t check = 0x50;
    for (uint8_t byte : bytes)
        check ^= byte;
    bytes.push_back(check);
    return bytes;
}

std::optional<std::vector<uint8_t>> ScriptedMonitor::transmit(size_t length)
{
    Bytes reply = withReplyChecksum({0x6E, 0x80});
    if (!replies_.empty()) {
        reply = replies_.front();
        replies_.pop_front();
    }
    // The reply is fitted to the read's length: short replies are padded with zeros and long ones
    // are cut.
    reply.resize(length, 0);
    return reply;
}

DdcCiTestMachine::DdcCiTestMachine() : MachineTest(kFast)
{
    system_ = new CVMKDisplaySystem;
    g_displaySystem = system_;
    system_->Initialize("SDK");
    enumerate(*dell, "dell-s2817q");
    enumerate(*aoc, "aoc-2270w");
    g_pCaching->Section()->cacheValid = 1;
    // Clearing the log drops the detection traffic of enumeration, so traffic() shows only what
    // each test causes.
    dellBus().clearLog();
}

DdcCiTestMachine::~DdcCiTestMachine()
{
    // scripted_ is a member and is destroyed before the base-class machine that owns the bus, so
    // the bus must not keep pointing at it.
    dellBus().detach(0x37);
    system_->Release();
}

void DdcCiTestMachine::enumerate(I2cTestDisplay& display, const char* monitorId)
{
    display.SetDriver(&driver_);
    driver_.connect(&display, machine().component<sim::DdcCiMonitors>().bus(monitorId));
    sDisplayCacheEntry& entry = record(display.GetDisplayIndex());
    entry.enumerated = 1;
    // Each record gets a distinct port, e.g. 0x1000 for index 0 and 0x1001 for index 1.
    entry.displayPort = 0x1000 + display.GetDisplayIndex();
    entry.ddcUsable = display.DetectDDC() != 0 ? 1 : 0;
}

ScriptedMonitor& DdcCiTestMachine::scripted()
{
    dellBus().attach(0x37, &scripted_);
    return scripted_;
}

} // namespace test
