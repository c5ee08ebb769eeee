#pragma once
// The AMD driver's display part without DDC/CI: clone and extended desktops through ADL's
// display map, and ADL's colour settings.
#include "AMDEnumDriver.h"

class CAMDNODDCDriver : public virtual CAMDEnumDriver {
public:
    // The wait after a clone configuration was applied, while the desktop settles.
    static constexpr DWORD kCloneSettleMs = 2000;

    CAMDNODDCDriver();

    int GetDriverInfo(sDriverInfo* info) override;
    // Reads the display map of the display's adapter and keeps it as the clone or the extended
    // configuration; `*cloned` says which.
    bool GetViewClone(VMKSDK::IDisplay* display, bool* cloned) override;
    // Switches the display's adapter to clone; 1 when ADL accepted it.
    int SetViewClone(VMKSDK::IDisplay* display) override;
    // Clone (`clone`) or back to the extended desktop that was before; ADL's answer (0 accepted),
    // 0 when the desktop already is so, -1 when the switch cannot be made.
    int SetViewMode(VMKSDK::IDisplay* display, bool clone);

    // ADL's colour setting `type`: (current, default, minimum, maximum, step) as floats after
    // the type in a 24-byte record. 1 on success.
    int GetDisplayColor(VMKSDK::IDisplay* display, void* record, int size);
    // Sets the record's current value, held to the type's range.
    int SetDisplayColor(VMKSDK::IDisplay* display, const void* record);

private:
    int applyClone(const sAMDVendorInfo& block, MapConfig current);
    int restoreExtended(const sAMDVendorInfo& block, MapConfig current);
};
