#pragma once
// What the displays of the GPU vendor families share: the DDC/CI transport and the EDID queries
// forwarded to the display's driver with the driver's answer, the identity questions answered
// from the EDID, the vendor block the driver keeps in the display, the clone query, and the
// display's colour-math engine of its vendor. Each family's display derives from it and says
// where its EDID and block are and which engine it takes.
#include "Display.h"
#include "color/ColorMathDisplay.h"
#include "color/IColorMathOwner.h"

#include <memory>
#include <string>

class CVendorDisplay : public CDisplay, public IColorMathOwner {
public:
    // The stored detection result; while it is 0 the driver is asked each time (its answer is
    // the driver's to store).
    int DetectDDC() override;
    BOOL GetPnPId(char* text) override;
    BOOL GetMonitorName(char* text) override;
    // The driver's EDID read (up to 256 bytes: the base block and its first extension), copied
    // into `*size` bytes of `buffer` at most; `*size` becomes the number of bytes delivered.
    BOOL GetEdid(unsigned char* buffer, int* size) override;

    // The transport: the driver's answer passes through.
    BOOL SendCommand(const unsigned char* bytes, int length) override;
    // A message that begins with the device address and carries its own checksum: the driver
    // sends the bytes after the address unchanged, on every family alike.
    BOOL SendCommandNoCrc(const unsigned char* bytes, int length) override;
    // The first `*length` bytes of `buffer` are the read request; the reply comes back into
    // them (never more than `*length` bytes); `*length` stays.
    BOOL GetData(unsigned char* buffer, int* length) override;

    BOOL GetViewClone(int* cloned) override;
    BOOL SetViewClone() override;

    int InitColorMath(int mode) override { return CreateColorMath(mode); }
    int CreateColorMath(int mode) override;
    // The engine, or null before CreateColorMath.
    ColorMathDisplay* ColorMath() const noexcept { return m_colorMath.get(); }
    bool ColorMathReady() const noexcept { return m_colorMathReady; }
    int ColorMathMode() const noexcept { return m_colorMathMode; }

    // The vendor block, copied out when `length` holds it (else the buffer is cleared); 1.
    int GetVendorInfo(void* buffer, int length);
    int SetVendorInfo(const void* block, int length) override;
    // The block's port.
    virtual std::uint32_t GetVendorInfoValue() = 0;

    int ColorMathDisplayIndex() override { return GetDisplayIndex(); }
    std::string ColorMathDeviceName() override { return DeviceName(); }
    std::string ColorMathChromaticity(int which) override;

protected:
    // The driver's own raw transport, with the driver's answer: the families differ in whether a
    // raw message goes there or through SendCommand.
    BOOL driverSendRaw(const unsigned char* bytes, int length);

    virtual void* vendorBlock() = 0;
    virtual int vendorBlockSize() const = 0;
    // The 128-byte EDID base block the identity questions read; false when there is none.
    virtual bool identityEdid(unsigned char* edid) = 0;
    // The family's engine for this display under `name` (the PnP id).
    virtual std::shared_ptr<ColorMathDisplay> makeColorMath(const std::string& name) = 0;

private:
    std::shared_ptr<ColorMathDisplay> m_colorMath;
    bool m_colorMathReady = false;
    int m_colorMathMode = 0;
};
