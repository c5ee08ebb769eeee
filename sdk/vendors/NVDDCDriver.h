#pragma once
// DDC/CI over NVAPI's I2C: messages go to the monitor at 0x6E with the register address 0x51,
// replies are read from 0x6F. A display starts on its version-3 I2C record and moves for good
// to version-1 records (with the output's I2C speeds) when its detection fails the fast phase.
#include "NVEnumDriver.h"

#include <vector>

class CNVDDCDriver : public virtual CNVEnumDriver {
public:
    CNVDDCDriver();

    int GetDriverInfo(sDriverInfo* info) override;
    // Takes a message with or without its 0x6E and 0x51 bytes and appends the checksum.
    bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // The first byte is the device address, the rest goes as given.
    bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // Reads `length` bytes and keeps the frame (source, length, payload, checksum); the rest of
    // `reply` is cleared. The checksum stays for the display base to check.
    bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length) override;
    // Asks for the MCCS version: three fast attempts on the display's record, then six slow
    // ones on version-1 records. 1 when a monitor answered.
    int DetectDDC(VMKSDK::IDisplay* display) override;
    int SetOutputValue1(VMKSDK::IDisplay* display, int value) override;
    int SetOutputValue2(VMKSDK::IDisplay* display, int value) override;

    static constexpr int kFastAttempts = 3;
    static constexpr int kSlowAttempts = 6;
    static constexpr DWORD kFastReplyDelayMs = 100;
    static constexpr DWORD kSlowReplyDelayMs = 1000;
    static constexpr DWORD kRetryPauseMs = 100;

private:
    enum class Direction { Write, Read };
    // One transfer on the display's path; NVAPI's status.
    NvApi::Status transfer(CNVDisplay* display, Direction direction, std::uint8_t deviceAddress,
                           std::uint8_t* registerAddress, std::uint32_t registerSize, std::uint8_t* data,
                           std::uint32_t size);
    // Whether a reply to the version request names a version 1 to 3, with a sound checksum.
    static bool answersVersion(const unsigned char* reply, int length);
    int setSpeed(VMKSDK::IDisplay* display, int value, bool read);
};
