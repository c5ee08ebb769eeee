#pragma once
// A driver whose transport is the simulated monitor's I2C bus, as a graphics driver's I2C is:
// SendCommand appends the DDC/CI checksum and writes to 0x6E, GetData reads from 0x6F. Its
// displays hand their DDC/CI bytes to it. It can play a transport that strips the reply's
// checksum. It also plays a graphics driver's enumeration: the cards it reports and, on their
// ports, the displays it finds with the EDIDs they send.
#include "SdkFakes.h"

#include <DisplayKey.h>

#include <sim/I2cBus.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace test {

class I2cTestDisplay;

class I2cTestDriver : public FakeDriver {
public:
    explicit I2cTestDriver(int driverType = kDriverGeneric) : FakeDriver(driverType) {}

    // The display's monitor is on this bus.
    void connect(VMKSDK::IDisplay* display, sim::I2cBus& bus) { buses_[display] = &bus; }
    // GetData clears the checksum byte of what it reads and says so.
    void stripReplyChecksum(bool strip) { stripChecksum_ = strip; }

    bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length) override;
    // Get VCP Feature of the MCCS version: 1 when a reply comes.
    int DetectDDC(VMKSDK::IDisplay* display) override;
    bool DeliversReplyChecksum() const override { return !stripChecksum_; }

    // The interface code the enumeration keys this driver's displays by.
    void setApiCode(std::int32_t code) { SetApiCode(code); }
    void setCardCount(int count) { cardCount_ = count; }
    // A display the driver finds on `port` (card from 1 plus 0x10000 times the monitor from 1),
    // sending `edid`, its monitor on `bus` (none: it does not answer); registered in the
    // process's display system.
    std::shared_ptr<I2cTestDisplay> addDisplay(std::uint32_t port, std::vector<uint8_t> edid, sim::I2cBus* bus);
    // Every connected monitor of the simulated machine, on the ports of its adapter's card in
    // the machine's order; one card per adapter.
    void addMachineMonitors();
    // How often GetCardInfo was asked.
    int cardQueries() const { return cardQueries_; }

    bool GetCardInfo(int index, sCardInfo* card) override;
    bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) override;

private:
    sim::I2cBus* busOf(VMKSDK::IDisplay* display) const;

    std::map<VMKSDK::IDisplay*, sim::I2cBus*> buses_;
    std::map<VMKSDK::IDisplay*, std::vector<uint8_t>> edids_;
    bool stripChecksum_ = false;
    int cardCount_ = 0;
    int cardQueries_ = 0;
};

// A display that hands its DDC/CI bytes to its driver, as the vendor families do.
class I2cTestDisplay : public FakeDisplay {
public:
    using FakeDisplay::FakeDisplay;
    BOOL SendCommand(const unsigned char* bytes, int length) override;
    BOOL SendCommandNoCrc(const unsigned char* bytes, int length) override;
    BOOL GetData(unsigned char* buffer, int* length) override;
};

} // namespace test
