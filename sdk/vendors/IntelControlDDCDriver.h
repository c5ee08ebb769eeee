#pragma once
// DDC/CI over the control library's I2C access on the display's output: a message goes to
// address 0x6E under offset 0x51 (the host's source byte) with its checksum; a read returns
// the monitor's reply from 0x6F as the library hands it over.
#include "IntelControlEnumDriver.h"

class CIntelControlDDCDriver : public virtual CIntelControlEnumDriver {
public:
    // The most data bytes one I2C access carries.
    static constexpr int kI2cDataLimit = 128;
    static constexpr DWORD kDetectPauseMs = 40;
    static constexpr int kDetectAttempts = 3;

    CIntelControlDDCDriver();

    // Drops a leading 0x51 and appends the checksum; true when the library took the write.
    bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // The first byte is the device address; the bytes after it go as they are (at least two).
    bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    bool SendCommandRaw(VMKSDK::IDisplay*, const unsigned char*, int) override { return false; }
    // Reads `length` bytes (at most kI2cDataLimit); the buffer becomes what the library handed
    // back, the rest cleared.
    bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length) override;
    // Asks for the VCP version up to three times; 1 (and the display's cache entry marked) when a
    // monitor answered.
    int DetectDDC(VMKSDK::IDisplay* display) override;

private:
    // One write of `data` under the offset byte to the 8-bit device address.
    bool write(VMKSDK::IDisplay* display, const std::vector<unsigned char>& data, std::uint8_t address,
               std::uint8_t offset);
};
