#pragma once
// The enumeration part shared by the NVIDIA drivers: it finds the monitors on the GPUs' outputs
// through NVAPI (one display per output that answers with an EDID), keeps each output's block
// and answers the EDID and card queries. The DDC/CI and colour drivers derive from it
// virtually, so that the combined driver has one enumeration.
//
// Ports: GPU g (from 0) and its k-th display (from 1) give (g + 1) + 0x10000 x k.
#include "DisplayKey.h"
#include "Driver.h"
#include "NVVendorInfo.h"
#include "NvApiTypes.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>

class CNVDisplay;

class CNVEnumDriver : public CDriver {
public:
    static constexpr DWORD kWriteDelayMs = 100;

    CNVEnumDriver();
    ~CNVEnumDriver() override;

    // Rebuilds the outputs and this family's displays; 1 when a display was created.
    int EnumerateDisplays() override;
    // Initialises NVAPI and enumerates; false when NVAPI is not there or fails.
    bool LoadLib() override;
    bool UnloadLib() override;
    // The GPU count always; false when there is no GPU.
    bool GetCardInfo(int index, sCardInfo* card) override;
    // The display's EDID from its block (at most 256 bytes); false without a valid header.
    bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) override;
    bool AssignOutputName(VMKSDK::IDisplay* display, const char* name) override;
    int GetDriverType() override { return kDriverNvidia; }

protected:
    // The display when it is one of this family's, else null.
    static CNVDisplay* nvDisplayOf(VMKSDK::IDisplay* display);
    // The display's entry in the output map, or null.
    sNVVendorInfo* outputEntryOf(VMKSDK::IDisplay* display);
    // Fills `info` with the API name, the NVIDIA interface code and the capabilities; answers 1.
    static int fillDriverInfo(sDriverInfo* info, const char* apiName, std::uint32_t caps);
    // NVAPI's text for a status.
    static std::string errorText(NvApi::Status status);
    // Sets the display's copy of its block.
    static void updateDisplayBlock(CNVDisplay* display, const sNVVendorInfo& block);

    // The record of transfers sent as given; one per driver object, used under its lock.
    NvApi::I2cInfoV3 m_rawI2c{};

private:
    using Edid = std::array<unsigned char, 128>;

    // Whether every monitor Windows lists is among the displays found so far.
    bool everyMonitorFound(const class DisplayTopology& topology) const;

    NvApi::PhysicalGpuHandle m_gpus[NvApi::kMaxPhysicalGpus] = {};
    int m_gpuCount = 0;
    bool m_initialized = false;
    std::map<std::uint32_t, sNVVendorInfo> m_outputs;
    // PnP text to EDID base block of the displays found.
    std::map<std::string, Edid> m_found;
    int m_displayCount = 0;
};
