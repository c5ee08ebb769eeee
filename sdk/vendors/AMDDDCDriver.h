#pragma once
// DDC/CI over ADL's DDC block access: a frame goes out whole (0x6E, 0x51, message, checksum);
// a read sends the single byte 0x6F and receives the reply. ADL hands the reply back without its
// checksum byte. Also ADL's large-payload I2C for the raw transfers.
#include "AMDEnumDriver.h"

class CAMDDDCDriver : public virtual CAMDEnumDriver {
public:
    // The largest frame and reply the driver carries.
    static constexpr int kMessageLimit = 4200;
    static constexpr int kReplyLimit = 4096;
    static constexpr DWORD kReplyDelayMs = 100;
    static constexpr DWORD kDetectPauseMs = 20;
    static constexpr int kDetectAttempts = 3;

    CAMDDDCDriver();

    int GetDriverInfo(sDriverInfo* info) override;
    // Both put 0x6E in front of a message that does not start with it, and 0x51 after that 0x6E
    // unless the message starts with 0x51; SendCommand then appends the checksum. False when ADL
    // rejects the frame.
    bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // The reply (source, length byte, payload) into `reply` of `length` bytes; the rest cleared.
    bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length) override;
    bool DeliversReplyChecksum() const override { return false; }
    // Asks for the MCCS version up to three times; 1 when a monitor answered.
    int DetectDDC(VMKSDK::IDisplay* display) override;
    // Large-payload I2C: reads `length` bytes (at most kMessageLimit) from 0x6F into `buffer`;
    // writes `bytes` to 0x6E, framed (with checksum) when `frame` is set.
    int ReadHWI2C(VMKSDK::IDisplay* display, unsigned char* buffer, int length, int line);
    int WriteHWI2C(VMKSDK::IDisplay* display, const unsigned char* bytes, int length, int line, bool frame);

private:
    bool sendFrame(VMKSDK::IDisplay* display, const unsigned char* message, int length, bool checksum,
                   const char* logName);
};
