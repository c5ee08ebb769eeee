#pragma once
// A driver whose transport is the simulated monitor's I2C bus, as a graphics driver's I2C is:
// SendCommand appends the DDC/CI checksum and writes to 0x6E, GetData reads from 0x6F. Its
// displays hand their DDC/CI bytes to it. It can play a transport that strips the reply's
// checksum.
#include "SdkFakes.h"

#include <DisplayKey.h>

#include <sim/I2cBus.h>

#include <map>
#include <memory>
#include <string>

namespace test {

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

private:
    sim::I2cBus* busOf(VMKSDK::IDisplay* display) const;

    std::map<VMKSDK::IDisplay*, sim::I2cBus*> buses_;
    bool stripChecksum_ = false;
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
