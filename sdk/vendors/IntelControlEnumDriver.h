#pragma once
// The enumeration part shared by the Intel control-library drivers: it opens the Intel Graphics
// Control Library, walks its devices and their display outputs, creates one display per
// attached and active output, reads each output's pixel-pipeline capabilities and answers the
// EDID (through the panel descriptor) and card queries. The DDC/CI and colour drivers derive from
// it virtually, so that the combined driver has one enumeration.
//
// Ports: output j (from 0) of the c-th device that reported outputs (from 1) is
// c + 0x10000 x (j + 1).
#include "Driver.h"
#include "IntelControlTypes.h"
#include "IntelControlVendorInfo.h"

#include <cstdint>
#include <map>
#include <vector>

class CIntelControlDisplay;

class CIntelControlEnumDriver : public CDriver {
public:
    // The PCI id and chip id of the card records.
    static constexpr std::int32_t kCardPciId = 0x8088;
    static constexpr std::int32_t kCardChipId = 0xFACE;

    CIntelControlEnumDriver();
    ~CIntelControlEnumDriver() override;

    // Rebuilds this family's displays; 1 when a display was registered.
    int EnumerateDisplays() override;
    // Enumerates; false when the library is missing or no display was registered.
    bool LoadLib() override;
    // Drops this driver's hold on the library (the last holder closes and frees it); 1.
    bool UnloadLib() override;
    // One record per device that reported outputs; index 0 and 1 both give the first.
    bool GetCardInfo(int index, sCardInfo* card) override;
    // The EDID base block from the panel descriptor: 128 bytes into a buffer of at least 128.
    bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) override;
    int GetDriverInfo(sDriverInfo* info) override;
    bool AssignOutputName(VMKSDK::IDisplay*, const char*) override { return false; }
    int GetDriverType() override;

    // Whether this object holds a reference on the library.
    bool HoldsLibrary() const noexcept { return m_holdsLibrary; }
    // The result of the last library call of the enumeration (0 success).
    IntelControl::Result LastResult() const noexcept { return m_lastResult; }

protected:
    // An output's capability record as the capability query filled it, with its blocks.
    struct Capability {
        IntelControl::PipeGetConfig query{};
        std::vector<IntelControl::BlockConfig> blocks;
    };

    static CIntelControlDisplay* controlDisplayOf(VMKSDK::IDisplay* display);
    // The display's block; false for a display of another family.
    static bool blockOf(VMKSDK::IDisplay* display, sIntelControlVendorInfo& block);
    // Under the driver lock: the output's first block of `type` with its size set, when the
    // output has a capability entry holding one.
    bool blockRecordOf(IntelControl::OutputHandle output, std::uint32_t type, IntelControl::BlockConfig& block) const;

private:
    // Closes this driver's hold on the library and frees the handle lists.
    void release();
    // Clears the card list and the capability map under the driver lock.
    void clearMaps();
    // Reads the output's pipeline capabilities into the map and the block's indexes.
    IntelControl::Result queryCapability(IntelControl::OutputHandle output, sIntelControlVendorInfo& block);

    bool m_holdsLibrary = false;
    IntelControl::Result m_lastResult = IntelControl::kSuccess;
    std::vector<IntelControl::DeviceHandle> m_devices;
    std::vector<std::vector<IntelControl::OutputHandle>> m_outputs;
    std::uint32_t m_outputCount = 0;
    std::map<IntelControl::OutputHandle, Capability> m_capabilities;
};
