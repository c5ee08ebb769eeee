/*
 * Simulates a display driver's CUI server on top of the machine's display state. The constructor
 * reads the server's options from the machine description. The get and set entry points match a
 * record's GUID, check the caller's buffer size, and hand the record to a per-kind handler.
 * Monitors are named by ids derived from their index in DisplayState, and lookups serve only
 * connected monitors on adapters that pass isIntel. State kept between calls sits under mutex_,
 * including a count of EDID reads and a set of monitors whose EDID reads are made to fail.
 */
#include "sim/intelcui/IntelCui.h"

#include "CuiRecord.h"
#include "sim/Displays.h"
#include "sim/Text.h"

#include <algorithm>
#include <cstring>

namespace sim {
namespace {

// Adapters failing this check are left out of enumeration and of the monitor lookups below.
bool isIntel(std::uint16_t vendorId)
{
    return vendorId == 0x8086 || vendorId == 0x8088;
}

// A GUID's bytes as they lie in memory.
constexpr CuiGuid guidOf(std::uint32_t data1, std::uint16_t data2, std::uint16_t data3,
                         std::array<std::uint8_t, 8> data4)
{
    // Data1, Data2 and Data3 go in least significant byte first and Data4 as given, so kClassId's
    // first four bytes are 0xC9, 0xC6, 0xA6, 0x4C.
    return {static_cast<std::uint8_t>(data1), static_cast<std::uint8_t>(data1 >> 8),
            static_cast<std::uint8_t>(data1 >> 16), static_cast<std::uint8_t>(data1 >> 24),
            static_cast<std::uint8_t>(data2), static_cast<std::uint8_t>(data2 >> 8),
            static_cast<std::uint8_t>(data3), static_cast<std::uint8_t>(data3 >> 8),
            data4[0], data4[1], data4[2], data4[3], data4[4], data4[5], data4[6], data4[7]};
}

} // namespace

// {4CA6C6C9-8B6D-4B3C-9A30-39E04A8D2F8A}: the server's class as its installation registers it.
const CuiGuid IntelCui::kClassId = guidOf(0x4CA6C6C9, 0x8B6D, 0x4B3C, {0x9A, 0x30, 0x39, 0xE0, 0x4A, 0x8D, 0x2F, 0x8A});
// Record kinds the entry points compare a client's GUID against with ==, so all sixteen bytes must
// match.
const CuiGuid IntelCui::kEdidRecord =
    guidOf(0x897843AE, 0x998A, 0x4EEC, {0xA2, 0x1E, 0xEA, 0x64, 0x2B, 0x44, 0x90, 0xEC});
const CuiGuid IntelCui::kI2cRecord =
    guidOf(0xAD295110, 0x93E4, 0x4776, {0x87, 0x10, 0x93, 0xA7, 0x2C, 0x92, 0xDA, 0x5A});
const CuiGuid IntelCui::kMccsRecord =
    guidOf(0x6AB2DFDE, 0xDC65, 0x449C, {0x97, 0x14, 0xAA, 0x43, 0xE3, 0xC6, 0x61, 0x58});
const CuiGuid IntelCui::kCscRecord =
    guidOf(0xF64A0177, 0x1CBC, 0x46D8, {0x99, 0x82, 0x85, 0xFD, 0x1D, 0x59, 0xB9, 0xB1});
const CuiGuid IntelCui::kColorRecord =
    guidOf(0x1CC2BB24, 0x5D6F, 0x4557, {0x8B, 0xFB, 0x83, 0x0C, 0x4F, 0x4D, 0xA7, 0x01});
const CuiGuid IntelCui::kCloneRecord =
    guidOf(0xBC51E8BC, 0x3A25, 0x402E, {0x9D, 0x20, 0x4C, 0x3F, 0xC4, 0xE6, 0x8B, 0xF2});
const CuiGuid IntelCui::kDisplayListRecord =
    guidOf(0x6D4C394C, 0xD7F8, 0x4123, {0x84, 0x83, 0x6B, 0x72, 0x3C, 0x53, 0x74, 0x14});
const CuiGuid IntelCui::kGraphicsModesRecord =
    guidOf(0xC6978584, 0x3908, 0x457B, {0x8C, 0xA6, 0x02, 0xCF, 0x95, 0x85, 0x72, 0x79});
const CuiGuid IntelCui::kViewModeRecord =
    guidOf(0xCEB7E9C6, 0x00BF, 0x4985, {0xBB, 0xF0, 0x91, 0x7D, 0x8F, 0xD9, 0xBB, 0x59});
const CuiGuid IntelCui::kDualDisplayRecord =
    guidOf(0x381ECED3, 0xEFF1, 0x4DF2, {0xB5, 0x60, 0x66, 0x48, 0xE3, 0x52, 0xB1, 0x8E});
const CuiGuid IntelCui::kSoftwareLutRecord =
    guidOf(0xAC8A94D8, 0x1B95, 0x4292, {0x82, 0xBF, 0x40, 0x64, 0x12, 0x9B, 0x16, 0x22});
const CuiGuid IntelCui::kHardwareLutRecord =
    guidOf(0x6E746EAA, 0xBDDE, 0x4B18, {0xAB, 0x4C, 0xB3, 0x73, 0x53, 0xDF, 0xFC, 0xA0});

IntelCui::IntelCui(Machine& machine) : machine_(machine)
{
    const pugi::xml_node section = machine.description().child("intel-cui");
    // The server exists only if the description has an intel-cui child; without it, the attribute
    // reads below get empty attributes and fall back to their defaults.
    installed_ = static_cast<bool>(section);
    // Some driver versions carry no raw I2C: clients must use MCCS.
    rawI2c_ = std::string(section.attribute("i2c").as_string("supported")) != "unsupported";
    // Only the exact value "trusted" lets mccsData take a client's value limit without the
    // 15-entry cap.
    trustsValueLimit_ = std::string(section.attribute("value-limit").as_string("clamped")) == "trusted";
    // With "whole-block", i2cRead always asks the bus for 256 bytes, whatever size the client
    // gave.
    readsWholeBlocks_ = std::string(section.attribute("i2c-read").as_string("as-asked")) == "whole-block";
    // Instances built on the same machine root share one handles file, and so share open MCCS
    // handles.
    handlesFile_ = machine.root() / "intelcui" / "mccs-handles";
}

std::vector<size_t> IntelCui::intelMonitors() const
{
    // Works on a snapshot of the display state; sources are walked in order, so monitors come
    // grouped by source.
    const DisplayState displays = machine_.component<Displays>().state();
    std::vector<size_t> found;
    for (size_t s = 0; s < displays.sources.size(); ++s) {
        if (!isIntel(displays.adapters[displays.sources[s].adapter].vendorId))
            continue;
        for (size_t m : displays.monitorsOn(s))
            found.push_back(m);
    }
    return found;
}

std::optional<size_t> IntelCui::monitorIndexOf(std::uint32_t monitorId) const
{
    const DisplayState displays = machine_.component<Displays>().state();
    // Ids are taken as consecutive from monitorIdOf(0). An id below that base, or at or past the
    // id for monitors.size(), is unknown.
    if (monitorId < monitorIdOf(0) || monitorId >= monitorIdOf(displays.monitors.size()))
        return std::nullopt;
    const size_t index = monitorId - monitorIdOf(0);
    // An id in range still fails when its monitor is disconnected or sits on an adapter that
    // isIntel rejects; callers cannot tell these cases from an unknown id.
    if (!displays.monitors[index].connected || !isIntel(displays.adapters[displays.monitors[index].adapter].vendorId))
        return std::nullopt;
    return index;
}

std::string IntelCui::monitorNameOf(size_t index) const
{
    // at() throws for an index outside the current monitor list; callers pass indexes just
    // returned by monitorIndexOf or monitorOfHandle.
    return toUtf8(machine_.component<Displays>().state().monitors.at(index).id);
}

std::int32_t IntelCui::enumActiveDevices(const std::wstring& sourceName, std::uint32_t index,
                                         std::uint32_t* monitorId, std::uint32_t* second)
{
    if (!monitorId || !second)
        return kInvalidArgument;
    const DisplayState displays = machine_.component<Displays>().state();
    const auto source = displays.findSource(sourceName);
    // An unknown source name and a source on a rejected adapter both give kInvalidArgument, not
    // kNoMore.
    if (!source || !isIntel(displays.adapters[displays.sources[*source].adapter].vendorId))
        return kInvalidArgument;
    const std::vector<size_t> shown = displays.monitorsOn(*source);
    // Clients enumerate by raising index from 0 until kNoMore; the order is that of monitorsOn.
    if (index >= shown.size())
        return kNoMore;
    *monitorId = monitorIdOf(shown[index]);
    // The server's second value: the monitor's output on its adapter, counted from 1.
    *second = index + 1;
    return kOk;
}

std::int32_t IntelCui::getDeviceData(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record,
                                     std::uint32_t* error)
{
    if (!record || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    // Each readable record kind is paired with the least buffer size the client must supply; Known
    // holds a reference to the static GUID, not a copy.
    struct Known {
        const CuiGuid& guid;
        std::uint32_t size;
    };
    const Known known[] = {{kEdidRecord, kEdidRecordSize},       {kI2cRecord, kI2cRecordSize},
                           {kMccsRecord, kMccsRecordSize},       {kCscRecord, kCscRecordSize},
                           {kColorRecord, kColorRecordSize},     {kCloneRecord, kCloneRecordSize},
                           {kDisplayListRecord, kDisplayListRecordSize},
                           {kGraphicsModesRecord, kGraphicsModesRecordSize}};
    const auto entry = std::find_if(std::begin(known), std::end(known), [&](const Known& k) { return k.guid == guid; });
    if (entry == std::end(known))
        return kNotImplemented;
    // A buffer shorter than the listed size is refused before any handler runs, so handlers below
    // work at fixed offsets without checking the size again.
    if (size < entry->size) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    if (guid == kEdidRecord)
        return edid(size, record, error);
    if (guid == kI2cRecord)
        return i2cRead(record, error);
    if (guid == kMccsRecord)
        return mccsData(size, record, error);
    if (guid == kCscRecord)
        return csc(false, record, error);
    if (guid == kColorRecord)
        return color(false, record, error);
    if (guid == kCloneRecord)
        return clone(false, record, error);
    if (guid == kDisplayListRecord)
        return displayList(record, error);
    // Only kGraphicsModesRecord is left in the table at this point.
    return graphicsModes(record, error);
}

std::int32_t IntelCui::setDeviceData(const CuiGuid& guid, std::uint32_t size, std::uint8_t* record,
                                     std::uint32_t* error)
{
    if (!record || !error)
        return kInvalidArgument;
    *error = kErrorNone;
    // Only four record kinds are writable. EDID, MCCS, display list and graphics modes have no set
    // path and map to 0, which means kNotImplemented.
    const std::uint32_t needed = guid == kI2cRecord     ? kI2cRecordSize
                                 : guid == kCscRecord   ? kCscRecordSize
                                 : guid == kColorRecord ? kColorRecordSize
                                 : guid == kCloneRecord ? kCloneRecordSize
                                                        : 0;
    if (needed == 0)
        return kNotImplemented;
    if (size < needed) {
        *error = kErrorBadRecord;
        return kInvalidArgument;
    }
    if (guid == kI2cRecord)
        return i2cWrite(record, error);
    if (guid == kCscRecord)
        return csc(true, record, error);
    if (guid == kColorRecord)
        return color(true, record, error);
    return clone(true, record, error);
}

std::int32_t IntelCui::edid(std::uint32_t, std::uint8_t* record, std::uint32_t* error)
{
    // The record holds the monitor id at 0 and the 128-byte block number at 4; EDID bytes go from
    // offset 12.
    const std::uint32_t id = cui::readField(record, 0);
    const std::uint32_t block = cui::readField(record, 4);
    const DisplayState displays = machine_.component<Displays>().state();
    // The lock covers the read counter and failingEdids_; every call is counted, failed ones
    // included.
    std::lock_guard lock(mutex_);
    ++edidReads_;
    for (size_t m = 0; m < displays.monitors.size(); ++m) {
        if (monitorIdOf(m) != id)
            continue;
        const DisplayMonitor& monitor = displays.monitors[m];
        // Block n covers bytes 128n to 128n+127, so block 1 needs an EDID of at least 256 bytes.
        const size_t offset = size_t{block} * 128;
        // A monitor marked by failEdidOf, a disconnected monitor and a block past the end all give
        // kFail with kErrorUnknownMonitor; an id that matches no monitor gives kInvalidArgument
        // instead.
        if (failingEdids_.count(toUtf8(monitor.id)) || !monitor.connected || offset + 128 > monitor.edid.size()) {
            *error = kErrorUnknownMonitor;
            return kFail;
        }
        // Clears 256 bytes from offset 12 but copies only 128, so the space after the block reads
        // as zeros.
        std::memset(record + 12, 0, 256);
        std::copy_n(monitor.edid.begin() + static_cast<std::ptrdiff_t>(offset), 128, record + 12);
        return kOk;
    }
    *error = kErrorUnknownMonitor;
    return kInvalidArgument;
}

void IntelCui::failEdidOf(const std::string& monitorId)
{
    std::lock_guard lock(mutex_);
    // The key is the monitor's DisplayMonitor::id converted to UTF-8. Marks last for the object's
    // lifetime, since nothing here removes them.
    failingEdids_.insert(monitorId);
}

std::uint32_t IntelCui::edidReads() const
{
    std::lock_guard lock(mutex_);
    return edidReads_;
}

} // namespace sim
