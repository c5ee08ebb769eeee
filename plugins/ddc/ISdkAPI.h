#pragma once
// The one road from the DDC/CI plug-in to the monitors. Exactly one implementation serves the
// whole process at a time (CurrentSdkApi.h); the channels and the enumeration reach the
// monitors through it and nothing else. Displays are the displays plug-in's ids,
// (monitor number << 16) | adapter number, both counted from 1.
#include "VcpAnswer.h"

#include <DriverInfo.h>

#include <windows.h>

#include <string>

namespace VMK {

class ISdkAPI {
public:
    virtual ~ISdkAPI() = default;

    virtual bool open() = 0;
    virtual bool close() = 0;
    // Set VCP Feature.
    virtual bool setVcp(int display, int code, int value) = 0;
    // Get VCP Feature; the outputs are set to 0 first.
    virtual bool getVcp(int display, int code, int* type, int* maximum, int* current) = 0;
    // Raw DDC/CI messages; *length is the size of the bytes or of the buffer.
    virtual bool sendRaw(int display, const BYTE* bytes, int* length) = 0;
    virtual bool receiveRaw(int display, BYTE* buffer, int* length) = 0;
    // Raw I2C transfers.
    virtual bool writeI2C(int display, const BYTE* bytes, int* length) = 0;
    virtual bool readI2C(int display, BYTE* buffer, int* length) = 0;
    // The monitor's MCCS capabilities string; `text` is replaced only on success.
    virtual bool getCapabilityString(int display, std::wstring& text) = 0;
    virtual bool loadCapabilities(int display) = 0;
    // Names the driver that serves the display; fields the back end does not fill keep what
    // the caller put there.
    virtual bool getDriverInfo(int display, sDriverInfo* info) = 0;
    // Finds the monitors again.
    virtual bool reenumerate() = 0;
    // Whether an enumeration has ever found a monitor.
    virtual bool isReady() = 0;

    // Get VCP Feature, telling what it came to; the outputs are set to 0 first. A back end that
    // cannot tell a monitor's answer from a failure answers Value or Failed.
    virtual VcpAnswer readVcp(int display, int code, int* type, int* maximum, int* current)
    {
        return getVcp(display, code, type, maximum, current) ? VcpAnswer::Value : VcpAnswer::Failed;
    }
    // The capabilities string, telling what the request came to; `text` is replaced only when a
    // string came (Value).
    virtual VcpAnswer readCapabilities(int display, std::wstring& text)
    {
        return getCapabilityString(display, text) ? VcpAnswer::Value : VcpAnswer::Failed;
    }
};

} // namespace VMK
