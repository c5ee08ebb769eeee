/*
 * Carries a test driver's DDC/CI traffic over the simulated I2C buses, and plays a graphics
 * driver's card and EDID reports. Displays forward their transfer calls to the driver, which looks
 * up the bus connected to that display; a display with no bus fails every transfer. SendCommand
 * appends the checksum and passes the bytes to SendCommandNoCrc. Both bus transfers hold the
 * driver's lock throughout. DetectDDC joins a write, a 40 ms wait and a read, while addDisplay
 * fills the per-display bus and EDID maps that the other methods read.
 */
#include "I2cTestDriver.h"

#include <VMKDisplaySystem.h>

#include <sim/Displays.h>
#include <sim/Machine.h>
#include <sim/Text.h>
#include <sim/ddcci/DdcCiChecksum.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <algorithm>
#include <vector>

namespace test {
namespace {

// The DDC/CI side's 7-bit address: 0x6E to write, 0x6F to read on the wire.
constexpr uint8_t kDdcCiAddress = 0x37;

} // namespace

sim::I2cBus* I2cTestDriver::busOf(VMKSDK::IDisplay* display) const
{
    const auto found = buses_.find(display);
    return found == buses_.end() ? nullptr : found->second;
}

// The checksum is computed over the write address 0x6E and the message, then appended as the last
// byte.
bool I2cTestDriver::SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    if (!message || length <= 0)
        return false;
    std::vector<uint8_t> bytes(message, message + length);
    bytes.push_back(sim::ddcCiChecksum(0x6E, bytes, bytes.size()));
    return SendCommandNoCrc(display, bytes.data(), static_cast<int>(bytes.size()));
}

bool I2cTestDriver::SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length)
{
    Lock();
    // The unlock object releases the lock on every return, including a failed bus lookup.
    CAutoUnlock unlock(this);
    sim::I2cBus* bus = busOf(display);
    return bus && message && length > 0 && bus->write(kDdcCiAddress, {message, message + length});
}

bool I2cTestDriver::GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length)
{
    Lock();
    CAutoUnlock unlock(this);
    sim::I2cBus* bus = busOf(display);
    if (!bus || !reply || length <= 0)
        return false;
    // The bus returns nothing when the read fails, which GetData reports as false.
    const auto bytes = bus->read(kDdcCiAddress, static_cast<size_t>(length));
    if (!bytes)
        return false;
    std::copy_n(bytes->begin(), std::min(bytes->size(), static_cast<size_t>(length)), reply);
    // Byte 1 of a DDC/CI reply holds 0x80 plus the data length, so the checksum follows at 2 +
    // length. For example, a reply whose byte 1 is 0x88 has its checksum at index 10.
    const size_t checksumAt = 2 + (reply[1] & 0x7F);
    // The checksum byte is cleared only when it falls inside the caller's buffer. With 12 bytes,
    // any length above 9 leaves the reply as read.
    if (stripChecksum_ && length > 1 && checksumAt < static_cast<size_t>(length))
        reply[checksumAt] = 0;
    return true;
}

int I2cTestDriver::DetectDDC(VMKSDK::IDisplay* display)
{
    // Get VCP Feature (0x01) for code 0xDF, from source 0x51, with 0x82 saying two bytes follow;
    // SendCommand adds the checksum.
    const unsigned char request[] = {0x51, 0x82, 0x01, 0xDF};
    if (!SendCommand(display, request, sizeof request))
        return 0;
    // The monitor gets 40 ms before its reply is read.
    Sleep(40);
    unsigned char reply[12] = {};
    // A reply counts only if it comes from 0x6E and carries the Get VCP Feature reply opcode 0x02.
    return GetData(display, reply, sizeof reply) && reply[0] == 0x6E && reply[2] == 0x02 ? 1 : 0;
}

std::shared_ptr<I2cTestDisplay> I2cTestDriver::addDisplay(std::uint32_t port, std::vector<uint8_t> edid, sim::I2cBus* bus)
{
    auto display = std::make_shared<I2cTestDisplay>(GetDriverType());
    display->SetDriver(this);
    // Without a bus every transfer fails, so the display never answers DDC/CI.
    if (bus)
        connect(display.get(), *bus);
    edids_[display.get()] = std::move(edid);
    AddDisplay(port, display);
    return display;
}

void I2cTestDriver::addMachineMonitors()
{
    auto& machine = sim::Machine::current();
    const sim::DisplayState state = machine.component<sim::Displays>().state();
    // There is one card per adapter, numbered from 1.
    cardCount_ = static_cast<int>(state.adapters.size());
    std::map<size_t, std::uint32_t> monitorsOfCard;
    for (const sim::DisplayMonitor& monitor : state.monitors) {
        if (!monitor.connected)
            continue;
        const std::uint32_t card = static_cast<std::uint32_t>(monitor.adapter) + 1;
        // Monitors count from 1 within each adapter, and disconnected ones take no number, so an
        // adapter's first connected monitor gets MakeDisplayPort(card, 1).
        const std::uint32_t port = MakeDisplayPort(card, ++monitorsOfCard[monitor.adapter]);
        addDisplay(port, monitor.edid, &machine.component<sim::DdcCiMonitors>().bus(sim::toUtf8(monitor.id)));
    }
}

bool I2cTestDriver::GetCardInfo(int index, sCardInfo* card)
{
    // The call is counted before any check, so a call with no card struct counts too.
    ++cardQueries_;
    if (!card)
        return false;
    *card = {};
    card->cardCount = cardCount_;
    card->PciID = index;
    // Any index up to the card count reports success; with a count of 2, index 3 is the first one
    // refused.
    return index <= cardCount_;
}

bool I2cTestDriver::GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    const auto found = edids_.find(display);
    if (found == edids_.end() || found->second.empty() || !buffer || !size)
        return false;
    // Copies at most the caller's size and writes back the number of bytes copied.
    const int length = std::min(*size, static_cast<int>(found->second.size()));
    std::copy_n(found->second.begin(), length, buffer);
    *size = length;
    return true;
}

BOOL I2cTestDisplay::SendCommand(const unsigned char* bytes, int length)
{
    return GetDriver() && GetDriver()->SendCommand(this, bytes, length);
}

BOOL I2cTestDisplay::SendCommandNoCrc(const unsigned char* bytes, int length)
{
    return GetDriver() && GetDriver()->SendCommandNoCrc(this, bytes, length);
}

BOOL I2cTestDisplay::GetData(unsigned char* buffer, int* length)
{
    // The driver reads *length bytes, and *length is left unchanged.
    return GetDriver() && length && GetDriver()->GetData(this, buffer, *length);
}

} // namespace test
