/*
 * Drives an AMD adapter's desktop layout and colour settings through ADL, for displays found by
 * the shared enumeration. GetViewClone reads the adapter's display map and keeps it in
 * m_cloneConfig or m_extendedConfig by its state; SetViewMode then switches through applyClone or
 * restoreExtended, which reuse the kept configuration of the wanted state when there is one and
 * otherwise build a two-display map from the current one. The colour get and set read the
 * setting's range from ADL first, and the set holds its value to that range. Each public method
 * takes the driver lock, and the colour methods leave their outcome line in m_statusText.
 */
#include "AMDNODDCDriver.h"

#include "AdlLibrary.h"
#include "SdkDebugLog.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr const char* kAmdNoDdcApiName = "ATI3 NODDC API";
// Passed to the map query to ask for the configuration now in use.
constexpr int kCurrentConfiguration = 1;

using MapConfigGetFunction = int (*)(int, int*, void**, int*, void**, int);
using MapConfigSetFunction = int (*)(int, int, void*, int, void*);
using PrimaryGetFunction = int (*)(int*);
using ColorGetFunction = int (*)(int, int, int, int*, int*, int*, int*, int*);
using ColorSetFunction = int (*)(int, int, int, int);

} // namespace

CAMDNODDCDriver::CAMDNODDCDriver()
{
    SetApiName(kAmdNoDdcApiName);
}

int CAMDNODDCDriver::GetDriverInfo(sDriverInfo* info)
{
    return fillDriverInfo(info, kAmdNoDdcApiName, kDriverCapsAmdColour);
}

namespace {

// The display map of an adapter; false when ADL cannot answer.
bool readMapConfig(int adapterIndex, std::vector<Adl::DisplayMap>& maps, std::vector<Adl::DisplayTarget>& targets)
{
    const AdlFunctions& adl = Adl_Functions();
    // A missing entry or a failed call leaves both vectors untouched.
    if (!adl.has(AdlEntry::Display_DisplayMapConfig_Get))
        return false;
    int mapCount = 0;
    int targetCount = 0;
    void* mapBlock = nullptr;
    void* targetBlock = nullptr;
    const int result = adl.get<MapConfigGetFunction>(AdlEntry::Display_DisplayMapConfig_Get)(
        adapterIndex, &mapCount, &mapBlock, &targetCount, &targetBlock, kCurrentConfiguration);
    if (result == Adl::kOk) {
        const auto* mapRecords = static_cast<const Adl::DisplayMap*>(mapBlock);
        const auto* targetRecords = static_cast<const Adl::DisplayTarget*>(targetBlock);
        // ADL's records are copied before its memory is freed below; a null block or negative
        // count gives an empty vector.
        maps.assign(mapRecords, mapRecords + (mapRecords ? std::max(mapCount, 0) : 0));
        targets.assign(targetRecords, targetRecords + (targetRecords ? std::max(targetCount, 0) : 0));
    }
    // Both blocks are freed whether or not the call succeeded.
    AdlMemoryFree(mapBlock);
    AdlMemoryFree(targetBlock);
    return result == Adl::kOk;
}

int writeMapConfig(int adapterIndex, std::vector<Adl::DisplayMap>& maps, std::vector<Adl::DisplayTarget>& targets)
{
    // Does not check the entry itself; its callers are reached only after SetViewMode has checked
    // that the set entry exists.
    return Adl_Functions().get<MapConfigSetFunction>(AdlEntry::Display_DisplayMapConfig_Set)(
        adapterIndex, static_cast<int>(maps.size()), maps.data(), static_cast<int>(targets.size()), targets.data());
}

} // namespace

bool CAMDNODDCDriver::GetViewClone(VMKSDK::IDisplay* display, bool* cloned)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    if (!blockOf(display, block))
        return false;
    MapConfig config;
    if (!readMapConfig(block.adapterIndex, config.maps, config.targets) || config.maps.empty())
        return false;
    // The state is read from the first map's clone bit alone.
    const bool clone = (config.maps[0].mapValue & Adl::kMapValueClone) != 0;
    (clone ? m_cloneConfig : m_extendedConfig) = config;
    if (cloned)
        *cloned = clone;
    return true;
}

int CAMDNODDCDriver::SetViewClone(VMKSDK::IDisplay* display)
{
    return SetViewMode(display, true) == Adl::kOk ? 1 : 0;
}

int CAMDNODDCDriver::SetViewMode(VMKSDK::IDisplay* display, bool clone)
{
    Lock();
    CAutoUnlock unlock(this);
    DebugLog("[CAti3Driver::SetViewClone] call\n");
    bool cloned = false;
    // An unreadable state counts as extended, so asking for extended then returns without writing
    // anything.
    if (!GetViewClone(display, &cloned))
        cloned = false;
    // Already in the wanted state: nothing is written and kOk is returned.
    if (cloned == clone)
        return Adl::kOk;
    const AdlFunctions& adl = Adl_Functions();
    sAMDVendorInfo block{};
    if (!blockOf(display, block) || !adl.has(AdlEntry::Display_DisplayMapConfig_Get) ||
        !adl.has(AdlEntry::Display_DisplayMapConfig_Set) || !adl.has(AdlEntry::Adapter_Primary_Get))
        return -1;
    DebugLog("[CAti3Driver::SetViewClone] Start method\n");
    int primary = 0;
    adl.get<PrimaryGetFunction>(AdlEntry::Adapter_Primary_Get)(&primary);
    MapConfig current;
    // Both builders index targets 0 and 1 and map 0, which this check guarantees.
    if (!readMapConfig(block.adapterIndex, current.maps, current.targets) || current.targets.size() < 2 ||
        current.maps.empty())
        return -1;
    // current is moved in; the builders change their own copy before writing it.
    return clone ? applyClone(block, std::move(current)) : restoreExtended(block, std::move(current));
}

int CAMDNODDCDriver::applyClone(const sAMDVendorInfo& block, MapConfig current)
{
    // A kept clone map is reused with its clone bit forced, and as many kept targets copied as
    // both lists hold, so a shorter list is only partly replaced.
    if (m_cloneConfig.filled()) {
        current.maps[0] = m_cloneConfig.maps[0];
        current.maps[0].mapValue = Adl::kMapValueClone;
        const size_t count = std::min(current.targets.size(), m_cloneConfig.targets.size());
        std::copy_n(m_cloneConfig.targets.begin(), count, current.targets.begin());
    } else {
        // With no kept clone map, map 0 becomes a two-target clone map starting at target 0 and
        // showing the second target's display, with that target moved onto the block's adapter and
        // map 0.
        Adl::DisplayMap& map = current.maps[0];
        map.mode.displayId.logicalIndex = current.targets[1].displayId.logicalIndex;
        map.targetCount = 2;
        map.firstTargetIndex = 0;
        map.mapMask = Adl::kMapMaskAll;
        map.mapValue = Adl::kMapValueClone;
        Adl::DisplayTarget& second = current.targets[1];
        second.displayId.logicalAdapterIndex = block.adapterIndex;
        second.displayId.physicalAdapterIndex = block.adapterIndex;
        second.mapIndex = 0;
        if (current.maps.size() > 1)
            current.maps[1].mapValue = Adl::kMapValueClone;
    }
    const int result = writeMapConfig(block.adapterIndex, current.maps, current.targets);
    // The wait runs whatever ADL answered.
    Sleep(kCloneSettleMs);
    return result;
}

int CAMDNODDCDriver::restoreExtended(const sAMDVendorInfo& block, MapConfig current)
{
    std::vector<Adl::DisplayMap> maps;
    std::vector<Adl::DisplayTarget> targets;
    // Every kept map is marked extended, since the kept configuration may have been read with
    // other map values.
    if (m_extendedConfig.filled()) {
        // The desktop as it was before the clone.
        maps = m_extendedConfig.maps;
        for (Adl::DisplayMap& map : maps)
            map.mapValue = Adl::kMapValueExtended;
        targets = m_extendedConfig.targets;
    } else {
        // With no kept extended map, two one-target extended maps are built from the current first
        // map: map 0 on target 0, and map 1 on target 1 with adapter index 1 written into its mode
        // and target.
        Adl::DisplayMap first = current.maps[0];
        first.mode.displayId = current.targets[0].displayId;
        first.targetCount = 1;
        first.firstTargetIndex = 0;
        first.mapMask = Adl::kMapMaskAll;
        first.mapValue = Adl::kMapValueExtended;
        Adl::DisplayMap second = first;
        second.mapIndex = 1;
        second.mode.adapterIndex = 1;
        second.mode.displayId = current.targets[1].displayId;
        second.mode.displayId.logicalAdapterIndex = 1;
        second.firstTargetIndex = 1;
        Adl::DisplayTarget target0 = current.targets[0];
        target0.mapIndex = 0;
        Adl::DisplayTarget target1 = current.targets[1];
        target1.displayId.logicalAdapterIndex = 1;
        target1.displayId.physicalAdapterIndex = 1;
        target1.mapIndex = 1;
        maps = {first, second};
        targets = {target0, target1};
    }
    return writeMapConfig(block.adapterIndex, maps, targets);
}

int CAMDNODDCDriver::GetDisplayColor(VMKSDK::IDisplay* display, void* record, int size)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    if (!record || !blockOf(display, block))
        return 0;
    if (!adl.has(AdlEntry::Display_Color_Get)) {
        m_statusText = "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Failed.  API does not exist in driver.\n";
        DebugLog("%s", m_statusText.c_str());
        return 0;
    }
    sAmdColorRequest color{};
    // Only the type is read from the caller's record; the other fields are filled from ADL.
    std::memcpy(&color.type, record, sizeof color.type);
    int current = 0, defaultValue = 0, minimum = 0, maximum = 0, step = 0;
    const int result = adl.get<ColorGetFunction>(AdlEntry::Display_Color_Get)(
        block.adapterIndex, block.displayIndex, color.type, &current, &defaultValue, &minimum, &maximum, &step);
    if (result != Adl::kOk) {
        char text[128];
        std::snprintf(text, sizeof text, "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Failed with ADL Error %d.\n",
                      result);
        m_statusText = text;
        DebugLog("%s", text);
        return 0;
    }
    color.current = static_cast<float>(current);
    color.defaultValue = static_cast<float>(defaultValue);
    color.minimum = static_cast<float>(minimum);
    color.maximum = static_cast<float>(maximum);
    color.step = static_cast<float>(step);
    // A record shorter than 24 bytes is left as it was, yet the call still reports success.
    if (size >= static_cast<int>(sizeof color))
        std::memcpy(record, &color, sizeof color);
    m_statusText = "[CAMDNODDCDriver::GetDisplayColor] GetDisplayColor Succeeded!\n";
    return 1;
}

int CAMDNODDCDriver::SetDisplayColor(VMKSDK::IDisplay* display, const void* record)
{
    Lock();
    CAutoUnlock unlock(this);
    sAMDVendorInfo block{};
    const AdlFunctions& adl = Adl_Functions();
    if (!record || !blockOf(display, block))
        return 0;
    if (!adl.has(AdlEntry::Display_Color_Get) || !adl.has(AdlEntry::Display_Color_Set)) {
        DebugLog("[CAMDNODDCDriver::GetDisplayColor] SetDisplayColor Failed.  API does not exist in driver.\n");
        m_statusText = "[CAMDNODDCDriver::SetDisplayColor] GetDisplayColor Failed.  API does not exist in driver.\n";
        return 0;
    }
    sAmdColorRequest color{};
    // The whole 24-byte record is read, so the caller must supply all of it.
    std::memcpy(&color, record, sizeof color);
    int current = 0, defaultValue = 0, minimum = 0, maximum = 0, step = 0;
    char text[128];
    int result = adl.get<ColorGetFunction>(AdlEntry::Display_Color_Get)(
        block.adapterIndex, block.displayIndex, color.type, &current, &defaultValue, &minimum, &maximum, &step);
    if (result != Adl::kOk) {
        DebugLog("[CAMDNODDCDriver::GetDisplayColor] ADL_Display_Color_Get Failed with ADL Error %d.\n", result);
        std::snprintf(text, sizeof text,
                      "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Get Failed with ADL Error %d.\n", result);
        m_statusText = text;
        return 0;
    }
    // The value is held to the range the adapter reported for the setting.
    const float wanted = std::isfinite(color.current) ? color.current : static_cast<float>(defaultValue);
    // With range 0 to 100, a wanted 150 becomes 100, 42.7 becomes 42 by truncation, and NaN or
    // infinity takes the adapter's default.
    const int value = static_cast<int>(std::clamp(wanted, static_cast<float>(minimum), static_cast<float>(maximum)));
    // Only the clamped current value is sent; the record's default, minimum, maximum and step are
    // not used.
    result = adl.get<ColorSetFunction>(AdlEntry::Display_Color_Set)(block.adapterIndex, block.displayIndex, color.type,
                                                                    value);
    if (result != Adl::kOk) {
        DebugLog("[CAMDNODDCDriver::GetDisplayColor] ADL_Display_Color_Set Failed with ADL Error %d.\n", result);
        std::snprintf(text, sizeof text,
                      "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Set Failed with ADL Error %d.\n", result);
        m_statusText = text;
        return 0;
    }
    m_statusText = "[CAMDNODDCDriver::SetDisplayColor] ADL_Display_Color_Set Succeeded!\n";
    return 1;
}
