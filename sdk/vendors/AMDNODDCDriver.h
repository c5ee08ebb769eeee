#pragma once
// The AMD driver's display part without DDC/CI: clone and extended desktops through ADL's
// display map, and ADL's colour settings.
#include "AMDEnumDriver.h"
#include "color/ColorRecord.h"

#include <cstdint>

// The records the AMD display and this driver exchange.
// The gamut record: the gamut reference, then ADL's gamut data.
struct sAmdGamutBuffer {
    std::int32_t reference;
    sAdlGamutData data;
};
static_assert(sizeof(sAmdGamutBuffer) == 48);

// The colour-value record: ADL's colour type, then current, default, minimum, maximum, step.
struct sAmdColorRequest {
    std::int32_t type;
    float current;
    float defaultValue;
    float minimum;
    float maximum;
    float step;
};
static_assert(sizeof(sAmdColorRequest) == 24);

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
    // Whether ADL can change the display's saturation.
    bool IsSaturationSupported(VMKSDK::IDisplay* display);

    // The display's gamut as a 48-byte record: the gamut reference, then ADL's 44-byte gamut
    // data. The get reads the gamut of the source into `record` when `*size` holds 48 (then
    // `*size` becomes 48); both answer 1 only when ADL did.
    int GetDisplayGamut(VMKSDK::IDisplay* display, void* record, int* size);
    int SetDisplayGamut(VMKSDK::IDisplay* display, const void* record, int size);

    // The regamma ramp (3 x 256 16-bit entries, 1536 bytes), plain and in ADL's R1 form. The
    // gets copy the ramp when `size` holds it; the R1 set takes the whole 1600-byte R1 record.
    // The driver marks every record as carrying its ramp. 1 when ADL took the call; the outcome
    // line is kept as the status text.
    int GetDisplayReGamma(VMKSDK::IDisplay* display, void* ramp, int size);
    int SetDisplayReGamma(VMKSDK::IDisplay* display, const void* ramp);
    int GetDisplayReGammaR1(VMKSDK::IDisplay* display, void* ramp, int size);
    int SetDisplayReGammaR1(VMKSDK::IDisplay* display, const void* record);

    // ADL's colour-temperature source (kColorTemperatureSourceEdid or _User) as an int32; the get
    // copies it when `size` holds 4. 1 when ADL answered 0.
    int GetColorTemperatureSource(VMKSDK::IDisplay* display, void* buffer, int size);
    int SetColorTemperatureSource(VMKSDK::IDisplay* display, const void* value, int size);

private:
    int applyClone(const sAMDVendorInfo& block, MapConfig current);
    int restoreExtended(const sAMDVendorInfo& block, MapConfig current);
};
