#pragma once
// A display of the generic driver. It has no DDC/CI transport of its own: detection, VCP reads
// and writes and the capabilities string go through its driver's monitor-configuration path,
// so that the monitors a vendor library does not serve still answer.
#include "Display.h"
#include "DisplayKey.h"
#include "GdiVendorBlock.h"

class CGdiApiDisplay : public CDisplay {
public:
    int GetDriverType() override { return kDriverGeneric; }
    BOOL GetPnPId(char* text) override;
    // The EDID's serial-number text (a 100-character buffer).
    BOOL GetMonitorName(char* text) override;
    // The EDID followed by zeros, at most 256 bytes and never more than `*size`; `*size` becomes
    // the length given.
    BOOL GetEdid(unsigned char* buffer, int* size) override;
    int SetVendorInfo(const void* block, int length) override;
    const sGdiVendorBlock& VendorBlock() const noexcept { return m_block; }

    // Probes the monitor once per enumeration and records the answer in the display's record.
    int DetectDDC() override;
    BOOL GetVCP(int code, int* type, int* maximum, int* current) override;
    BOOL SetVCP(int code, int value, unsigned char* message, int* length) override;
    // Through the monitor-configuration API.
    std::optional<bool> ReadCapabilitiesItself(std::string& text) override;

private:
    // Probes the monitor unless it was probed in this enumeration.
    void detectBeforeFirstRequest();

    sGdiVendorBlock m_block{};
    // Whether the monitor was probed for DDC/CI in this enumeration.
    bool m_ddcProbed = false;
};
