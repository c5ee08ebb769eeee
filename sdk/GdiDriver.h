#pragma once
// The driver for every adapter without a vendor library: it finds the active monitors through
// the Windows display-device functions and their registry EDIDs, and carries DDC/CI for its
// displays over the Windows monitor-configuration API.
#include "DisplayKey.h"
#include "Driver.h"
#include "GdiVendorBlock.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CGdiApiDisplay;

class CGDIDriver : public CDriver {
public:
    CGDIDriver();

    // Rebuilds the outputs and displays; 1 when a display was added.
    int EnumerateDisplays() override;
    bool LoadLib() override { return EnumerateDisplays() != 0; }
    bool UnloadLib() override { return true; }
    // One card per adapter the display-device enumeration lists; index 0 and 1 both give the
    // first.
    bool GetCardInfo(int index, sCardInfo* card) override;
    // The display's 128 EDID bytes; `*size` must allow them.
    bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) override;
    int GetDriverInfo(sDriverInfo*) override { return 1; }
    int GetDriverType() override { return kDriverGeneric; }
    // DDC/CI is present when the monitor-configuration API reaches the monitor.
    int DetectDDC(VMKSDK::IDisplay* display) override { return VistaIsDDCSupported(display) ? 1 : 0; }

    // After the enumeration gave the displays their records: each record's DDC/CI flag as the
    // display's detection finds it.
    void RecordDdcSupport();

private:
    std::map<std::uint32_t, sGdiVendorBlock> m_outputs;
    // The displays of the last enumeration.
    std::vector<std::shared_ptr<CGdiApiDisplay>> m_displays;
};
