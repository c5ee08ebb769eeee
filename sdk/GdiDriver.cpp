/*
 * Builds the generic driver's displays from the Windows display-device enumeration. Each active,
 * attached monitor of a non-mirroring adapter becomes an output block keyed by adapter and monitor
 * number. Each registry EDID from the display topology whose source matches an output fills that
 * block and becomes a CGdiApiDisplay. One card is made per adapter, with fixed ids. GetCardInfo
 * and GetEdid answer from these tables, so they reflect the last EnumerateDisplays call.
 */
#include "GdiDriver.h"

#include "DisplayAdapters.h"
#include "DisplayTopology.h"
#include "EdidText.h"
#include "GdiApiDisplay.h"
#include "SdkDebugLog.h"
#include "SdkText.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr std::int32_t kGenericPciId = 0x1002;
constexpr std::int32_t kGenericChipId = 0xFACE;
constexpr int kEdidSize = 128;

// "MONITOR\<model>\<driver key>": the model.
std::string modelOf(const std::string& deviceId)
{
    // For "MONITOR\ABC1234\x", the first backslash is at 7 and the second at 15, giving substr(8,
    // 7) = "ABC1234". With no second backslash, the rest of the id is taken.
    const size_t first = deviceId.find('\\');
    if (first == std::string::npos)
        return {};
    const size_t second = deviceId.find('\\', first + 1);
    return deviceId.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
}

// "\\.\DISPLAY1\Monitor0" shows source "\\.\DISPLAY1".
std::string sourceOf(const std::string& monitorDeviceName)
{
    // "\\.\DISPLAY1\Monitor0" finds "Monitor" at 13, and substr(0, 12) drops the backslash before
    // it. A match at 0 would make monitor - 1 wrap around, so the whole name is returned instead.
    const size_t monitor = monitorDeviceName.find("Monitor");
    if (monitor == std::string::npos || monitor == 0)
        return monitorDeviceName;
    return monitorDeviceName.substr(0, monitor - 1);
}

} // namespace

CGDIDriver::CGDIDriver()
{
    SetApiCode(kApiAmdOrGeneric);
    SetApiName("GDI API");
}

int CGDIDriver::EnumerateDisplays()
{
    m_outputs.clear();
    m_displays.clear();
    m_cards.clear();
    const DisplayTopology topology;

    // Counts every adapter listed, mirroring ones included, so the card count below includes them
    // too.
    int adapters = 0;
    DISPLAY_DEVICEA adapter = EmptyDisplayDevice();
    for (DWORD i = 0; EnumDisplayDevicesA(nullptr, i, &adapter, 0); ++i, adapter = EmptyDisplayDevice()) {
        ++adapters;
        if (adapter.StateFlags & DISPLAY_DEVICE_MIRRORING_DRIVER)
            continue;
        DISPLAY_DEVICEA monitor = EmptyDisplayDevice();
        for (DWORD k = 0; EnumDisplayDevicesA(adapter.DeviceName, k, &monitor, 0); ++k, monitor = EmptyDisplayDevice()) {
            if (!(monitor.StateFlags & DISPLAY_DEVICE_ACTIVE) || !(monitor.StateFlags & DISPLAY_DEVICE_ATTACHED))
                continue;
            sGdiVendorBlock block{};
            // Numbered from 1; the same number later becomes the display's handle.
            block.monitorNumber = static_cast<std::int32_t>(k + 1);
            CopyTextField(block.modelId, modelOf(monitor.DeviceID).c_str());
            const std::string name = monitor.DeviceName;
            // Cutting at the last backslash gives the same "\\.\DISPLAY1" form that sourceOf
            // derives from the topology's names, so the comparison below can match.
            CopyTextField(block.sourceDeviceName, name.substr(0, name.rfind('\\')).c_str());
            // Adapter and monitor indices are both shifted to start at 1 to form the port key.
            m_outputs[MakeDisplayPort(i + 1, k + 1)] = block;
        }
    }

    int result = 0;
    // Displays are only made here, by pairing each output with the topology EDIDs of the same
    // source device.
    for (auto& [port, block] : m_outputs) {
        for (const DisplayTopology::EdidEntry& entry : topology.Edids()) {
            if (sourceOf(entry.monitorDeviceName) != block.sourceDeviceName)
                continue;
            // A monitor whose EDID Windows never stored gets no display.
            if (std::all_of(entry.edid.begin(), entry.edid.end(), [](unsigned char b) { return b == 0; }))
                continue;
            // Only the first 128 bytes of the registry EDID are kept; GetEdid below serves exactly
            // these.
            std::memcpy(block.edid, entry.edid.data(), kEdidSize);
            GetMonitorNameFromEdid(block.edid, block.serialText, sizeof block.serialText);
            auto display = std::make_shared<CGdiApiDisplay>();
            display->SetDriver(this);
            display->SetVendorInfo(&block, sizeof block);
            display->SetDeviceName(block.sourceDeviceName);
            display->SetHandle(static_cast<DWORD>(block.monitorNumber));
            m_displays.push_back(display);
            AddDisplay(port, display);
            result = 1;
        }
    }

    // One card per adapter, so that the enumeration walks the ports of every adapter.
    if (!m_outputs.empty())
        for (int a = 0; a < adapters; ++a)
            m_cards.push_back({kGenericPciId, kGenericChipId, 0, 0, 0, 0, 0, adapters});

    // The driver is reused from one enumeration to the next; the desktop may have changed.
    VistaReenumerate();
    return result;
}

bool CGDIDriver::GetCardInfo(int index, sCardInfo* card)
{
    if (!card)
        return false;
    const int count = static_cast<int>(m_cards.size());
    card->cardCount = count;
    // Index 0 and 1 both select the first card, and index 2 selects the second. A negative index
    // or one past the count is refused, with cardCount still set.
    const int at = index == 0 ? 0 : index - 1;
    if (index < 0 || at >= count) {
        DebugLog("[CGDIDriver::GetCardInfo] Invalid Card Index(%s): %X\n", "out of range", index - 1);
        return false;
    }
    card->PciID = m_cards[static_cast<size_t>(at)].PciID;
    card->ChipID = m_cards[static_cast<size_t>(at)].ChipID;
    return true;
}

bool CGDIDriver::GetEdid(VMKSDK::IDisplay* display, unsigned char* buffer, int* size)
{
    auto* generic = dynamic_cast<CGdiApiDisplay*>(display);
    // Only displays of this driver are served, and the caller's buffer must hold all 128 bytes.
    if (!generic || !buffer || !size || *size < kEdidSize)
        return false;
    std::memcpy(buffer, generic->VendorBlock().edid, kEdidSize);
    *size = kEdidSize;
    return true;
}

void CGDIDriver::RecordDdcSupport()
{
    // DetectDDC probes at most once per enumeration, so this reuses any earlier answer.
    for (const auto& display : m_displays)
        display->RecordDdcUsable(display->DetectDDC() != 0);
}
