#pragma once
// The enumeration part shared by the AMD drivers: it opens ADL, finds the mapped displays of
// every adapter (one display per distinct EDID: ADL reports a monitor under several adapter
// indexes), keeps each display's block and answers the EDID and card queries. The DDC/CI and
// colour drivers derive from it virtually, so that the combined driver has one enumeration.
//
// Ports: the c-th adapter whose display query answered (from 1) and a display of logical index d
// give c + 0x10000 x (d + 1).
#include "AMDVendorInfo.h"
#include "AdlTypes.h"
#include "DisplayKey.h"
#include "Driver.h"

#include <map>
#include <string>
#include <vector>

class CAMDDisplay;

class CAMDEnumDriver : public CDriver {
public:
    CAMDEnumDriver();
    ~CAMDEnumDriver() override;

    // Rebuilds the displays; 1 when a display was created.
    int EnumerateDisplays() override;
    // Loads ADL and enumerates; true when a display was found.
    bool LoadLib() override;
    bool UnloadLib() override;
    // Index 0 and 1 name the first card, n the n-th; the card count always.
    bool GetCardInfo(int index, sCardInfo* card) override;
    // The base block and up to three extensions, as the buffer has room.
    bool GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size) override;
    bool AssignOutputName(VMKSDK::IDisplay*, const char*) override { return false; }
    int GetDriverType() override { return kDriverAmd; }

    // The result line of the last colour operation.
    const std::string& StatusText() const noexcept { return m_statusText; }

protected:
    static CAMDDisplay* amdDisplayOf(VMKSDK::IDisplay* display);
    // The display's block; false when it is not one of this family's.
    static bool blockOf(VMKSDK::IDisplay* display, sAMDVendorInfo& block);
    static int fillDriverInfo(sDriverInfo* info, const char* apiName, std::uint32_t caps);

    struct MapConfig {
        std::vector<Adl::DisplayMap> maps;
        std::vector<Adl::DisplayTarget> targets;
        bool filled() const { return !maps.empty() && !targets.empty(); }
    };
    MapConfig m_cloneConfig;
    MapConfig m_extendedConfig;
    std::string m_statusText;

private:
    std::map<std::uint32_t, sAMDVendorInfo> m_outputs;
    std::vector<sCardInfo> m_cards;
    int m_adapterCount = 0;
};
