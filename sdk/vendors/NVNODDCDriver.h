#pragma once
// The NVIDIA driver's display part without DDC/CI: whether a display is part of a clone group,
// and the display's colour-control record passed through to NVAPI.
#include "NVEnumDriver.h"
#include "color/ColorRecord.h"

class CNVNODDCDriver : public virtual CNVEnumDriver {
public:
    CNVNODDCDriver();

    int GetDriverInfo(sDriverInfo* info) override;
    // Reads the display configuration and finds the path whose targets include the display's
    // id (from its GPU and output): two or more targets are a clone group. A display on no
    // path shows no source and is not cloned. False when NVAPI cannot answer.
    bool GetViewClone(VMKSDK::IDisplay* display, bool* cloned) override;

    // Colour control of the display's output (its GPU from the port's card number). The record
    // read comes back in `record` also after a failure; false on failure.
    bool GetDisplayGamut(VMKSDK::IDisplay* display, sNvColorControl* record);
    // The caller's record as it stands; 1 when NVAPI took it.
    int SetDisplayGamut(VMKSDK::IDisplay* display, const sNvColorControl& record);
    // The two tables the record points to (decoding, ramp) go to NVAPI as one combined table;
    // 1 when NVAPI took the record.
    int SetDisplayGamma(VMKSDK::IDisplay* display, const sNvColorControl& record);
    int SetDisplayGamutLut(VMKSDK::IDisplay* display, const sNvColorControl& record);
    // A record that already points to its combined table, as it stands; 0 without one.
    int SetDisplayGamutMatrix(VMKSDK::IDisplay* display, const sNvColorControl& record);

private:
    // The display's NVAPI display id; false (logged) when the port names no GPU or NVAPI has none.
    bool colorDisplayId(CNVDisplay* display, const char* apiName, std::uint32_t* displayId);
    int setColorControl(CNVDisplay* display, sNvColorControl record);
};
