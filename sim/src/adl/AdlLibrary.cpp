/*
 * Simulates the ADL display library for one machine. The constructor reads the adl section:
 * adapters with displays tied to described monitors, omitted and failing entry points, and an
 * extended map configuration per adapter. Every ADL entry except create and destroy returns
 * kNotInitialized until mainControlCreate has stored the caller's allocator and counted a live
 * context. Injected failures are looked up per entry name and adapter, falling back to an
 * every-adapter entry. DDC and I2C calls go through the monitor's I2C bus and are logged as
 * transfers, colour sets as colour calls; one mutex guards the state and is released around bus
 * traffic and the caller's allocator.
 */
#include "sim/adl/AdlLibrary.h"

#include "../DescriptionNumber.h"
#include "../VendorSection.h"
#include "sim/Displays.h"
#include "sim/SystemProfile.h"
#include "sim/Text.h"
#include "sim/ddcci/DdcCiMonitors.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

constexpr int kAmdVendorId = 0x1002;
// EDID is served in blocks of this many bytes, chosen by the caller's block index.
constexpr size_t kEdidBlock = 128;

} // namespace

const std::vector<std::string>& AdlLibrary::entryNames()
{
    // The names every omit and fail in the section is checked against; they must match the export
    // table in AdlEntries, or those exports can be neither omitted nor failed.
    static const std::vector<std::string> names = {
        "ADL_Main_Control_Create", "ADL_Main_Control_Destroy", "ADL_Adapter_NumberOfAdapters_Get",
        "ADL_Adapter_AdapterInfo_Get", "ADL_Display_DisplayInfo_Get", "ADL_Display_EdidData_Get",
        "ADL_Display_DDCBlockAccess_Get", "ADL_Display_WriteAndReadI2CLargePayload", "ADL_Adapter_Primary_Get",
        "ADL_Display_DisplayMapConfig_Get", "ADL_Display_DisplayMapConfig_Set", "ADL_Display_Color_Get",
        "ADL_Display_Color_Set", "ADL_Display_ColorCaps_Get", "ADL_Display_Gamut_Get", "ADL_Display_Gamut_Set",
        "ADL_Display_Regamma_Get", "ADL_Display_Regamma_Set", "ADL_Display_RegammaR1_Get",
        "ADL_Display_RegammaR1_Set", "ADL_Display_ColorTemperatureSource_Get",
        "ADL_Display_ColorTemperatureSource_Set"};
    return names;
}

AdlLibrary::AdlLibrary(Machine& machine) : machine_(machine)
{
    const pugi::xml_node section = machine.description().child("adl");
    // Without an adl section the library stays not installed and every table stays empty.
    if (!section)
        return;
    installed_ = true;
    const auto known = [](const std::string& name) {
        const auto& names = entryNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    omitted_ = omittedEntryPoints(section, known);
    // A fail without an adapter applies to every adapter; its result defaults to kError and must
    // be negative, from -1000 to -1.
    for (const auto& [name, failure] : failingEntryPoints(section, known))
        failures_[{name, signedAttribute(failure, "adapter", kEveryAdapter, kEveryAdapter, 63)}] =
            signedAttribute(failure, "result", adl::kError, -1000, -1);
    // Monitor ids are checked against the display state as it stands at construction.
    const DisplayState displays = machine.component<Displays>().state();
    for (pugi::xml_node adapterNode : section.children("adapter")) {
        // An adapter's index is its position among the adapter elements.
        const int index = static_cast<int>(adapters_.size());
        Adapter adapter;
        for (pugi::xml_node node : adapterNode.children("display")) {
            Display display;
            display.logicalIndex = signedAttribute(node, "logical", 0, 0, 31);
            // logical-adapter defaults to the adapter the display sits under; a display naming
            // another adapter gets no map below.
            display.logicalAdapterIndex = signedAttribute(node, "logical-adapter", index, 0, 63);
            // Any value but "no", or no attribute, counts as mapped.
            display.mapped = std::string(node.attribute("mapped").as_string("yes")) != "no";
            display.displayType = signedAttribute(node, "type", 0, 0, 15);
            display.monitorId = node.attribute("monitor").as_string();
            // An empty or unknown monitor id is reported through malformedElement.
            if (display.monitorId.empty() || !displays.findMonitor(fromUtf8(display.monitorId)))
                malformedElement("adl", "display: unknown monitor \"" + display.monitorId + "\"");
            adapter.displays.push_back(display);
        }
        adapters_.push_back(std::move(adapter));
    }
    // Each adapter starts extended: one map and one target per display it drives.
    for (size_t a = 0; a < adapters_.size(); ++a) {
        // operator[] creates a config for every adapter, even one with no mapped display, so
        // mapConfigGet finds it and reports zero maps rather than an invalid adapter index.
        MapConfig& config = mapConfigs_[static_cast<int>(a)];
        for (const Display& display : adapters_[a].displays) {
            if (!display.mapped || display.logicalAdapterIndex != static_cast<int>(a))
                continue;
            adl::DisplayMap map{};
            map.mapIndex = static_cast<std::int32_t>(config.maps.size());
            map.mode.adapterIndex = static_cast<std::int32_t>(a);
            // Map and first-target indexes are positions in the config, so map n uses target n;
            // every map gets the same fixed 1920x1080, 32-bit, 60 Hz mode whatever the monitor.
            map.mode.displayId = {display.logicalIndex, display.logicalIndex, static_cast<std::int32_t>(a),
                                  static_cast<std::int32_t>(a)};
            map.mode.xRes = 1920;
            map.mode.yRes = 1080;
            map.mode.colourDepth = 32;
            map.mode.refreshRate = 60.0f;
            map.targetCount = 1;
            map.firstTargetIndex = static_cast<std::int32_t>(config.targets.size());
            map.mapMask = 0xF;
            map.mapValue = adl::kMapValueExtended;
            adl::DisplayTarget target{};
            target.displayId = map.mode.displayId;
            target.mapIndex = map.mapIndex;
            config.maps.push_back(map);
            config.targets.push_back(target);
        }
    }
}

const wchar_t* AdlLibrary::fileName() const
{
    // A WOW64 machine serves the 32-bit file name, others the 64-bit one; AdlEntries compares the
    // requested file against this.
    return machine_.component<SystemProfile>().wow64() ? L"atiadlxy.dll" : L"atiadlxx.dll";
}

void AdlLibrary::fail(const std::string& entryName, int result, int adapterIndex)
{
    std::lock_guard lock(mutex_);
    // Passing kOk removes only the entry for exactly this adapter index, so an every-adapter
    // failure stays in force.
    if (result == adl::kOk)
        failures_.erase({entryName, adapterIndex});
    else
        failures_[{entryName, adapterIndex}] = result;
}

std::vector<AdlLibrary::Transfer> AdlLibrary::transfers() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy so the log can be read while calls keep appending to it.
    return transfers_;
}

void AdlLibrary::clearTransfers()
{
    std::lock_guard lock(mutex_);
    transfers_.clear();
}

int AdlLibrary::contextsCreated() const
{
    std::lock_guard lock(mutex_);
    return created_;
}

int AdlLibrary::liveContexts() const
{
    std::lock_guard lock(mutex_);
    return live_;
}

std::vector<adl::DisplayMap> AdlLibrary::maps(int adapterIndex) const
{
    std::lock_guard lock(mutex_);
    const auto found = mapConfigs_.find(adapterIndex);
    return found == mapConfigs_.end() ? std::vector<adl::DisplayMap>{} : found->second.maps;
}

std::vector<adl::DisplayTarget> AdlLibrary::targets(int adapterIndex) const
{
    std::lock_guard lock(mutex_);
    const auto found = mapConfigs_.find(adapterIndex);
    return found == mapConfigs_.end() ? std::vector<adl::DisplayTarget>{} : found->second.targets;
}

int AdlLibrary::mapSets() const
{
    std::lock_guard lock(mutex_);
    return mapSets_;
}

AdlLibrary::Color AdlLibrary::color(int adapterIndex, int displayIndex, int type) const
{
    std::lock_guard lock(mutex_);
    const auto found = colors_.find({adapterIndex, displayIndex, type});
    return found == colors_.end() ? Color{} : found->second;
}

int AdlLibrary::injected(const std::string& entryName, int adapterIndex) const
{
    // Callers already hold mutex_. An entry for this adapter wins over one for every adapter, and
    // callers treat any non-zero result as the failure to return.
    auto found = failures_.find({entryName, adapterIndex});
    if (found == failures_.end())
        found = failures_.find({entryName, kEveryAdapter});
    return found == failures_.end() ? adl::kOk : found->second;
}

// Checks in the order not initialized, null record, unknown display, under the caller's lock; set
// calls pass no records, so only the first and last check apply to them.
int AdlLibrary::displayCallRefusal(int adapterIndex, int displayIndex, std::initializer_list<const void*> records) const
{
    if (live_ == 0)
        return adl::kNotInitialized;
    for (const void* record : records)
        if (!record)
            return adl::kNullPointer;
    if (!displayOf(adapterIndex, displayIndex))
        return adl::kInvalidDisplayIndex;
    return adl::kOk;
}

const AdlLibrary::Display* AdlLibrary::displayOf(int adapterIndex, int displayIndex) const
{
    // Displays are matched by logical index, not position: with logical indexes 2 and 5, index 5
    // finds the second display and index 1 finds none.
    if (adapterIndex < 0 || adapterIndex >= static_cast<int>(adapters_.size()))
        return nullptr;
    for (const Display& display : adapters_[static_cast<size_t>(adapterIndex)].displays)
        if (display.logicalIndex == displayIndex)
            return &display;
    return nullptr;
}

int AdlLibrary::mainControlCreate(adl::MallocCallback allocate, int)
{
    std::lock_guard lock(mutex_);
    // A null allocator is refused before any injected failure, and a failed create leaves the
    // counts and the stored allocator unchanged.
    if (!allocate)
        return adl::kNullPointer;
    if (const int result = injected("ADL_Main_Control_Create"))
        return result;
    // Each create replaces the allocator used by later list calls and adds a live context;
    // created_ keeps counting across destroys.
    allocate_ = allocate;
    ++created_;
    ++live_;
    return adl::kOk;
}

int AdlLibrary::mainControlDestroy()
{
    std::lock_guard lock(mutex_);
    // Destroying with no live context changes nothing and still reports kOk.
    if (live_ > 0)
        --live_;
    return adl::kOk;
}

int AdlLibrary::numberOfAdapters(int* count)
{
    std::lock_guard lock(mutex_);
    if (live_ == 0)
        return adl::kNotInitialized;
    if (!count)
        return adl::kNullPointer;
    if (const int result = injected("ADL_Adapter_NumberOfAdapters_Get"))
        return result;
    *count = static_cast<int>(adapters_.size());
    return adl::kOk;
}

int AdlLibrary::adapterInfo(adl::AdapterInfo* info, int size)
{
    std::lock_guard lock(mutex_);
    if (live_ == 0)
        return adl::kNotInitialized;
    if (!info)
        return adl::kNullPointer;
    // size is in bytes and must cover a record for every adapter, e.g. two adapters need twice
    // sizeof(AdapterInfo).
    if (size < static_cast<int>(sizeof(adl::AdapterInfo) * adapters_.size()))
        return adl::kInvalidParameter;
    for (size_t a = 0; a < adapters_.size(); ++a) {
        adl::AdapterInfo& record = info[a];
        std::memset(&record, 0, sizeof record);
        record.size = sizeof record;
        record.adapterIndex = static_cast<std::int32_t>(a);
        record.vendorId = kAmdVendorId;
        std::snprintf(record.adapterName, sizeof record.adapterName, "AMD Radeon Graphics");
        // Adapter a is named as display a+1, so adapter 0 gets \\.\DISPLAY1.
        std::snprintf(record.displayName, sizeof record.displayName, "\\\\.\\DISPLAY%zu", a + 1);
        record.present = 1;
        record.exist = 1;
    }
    return adl::kOk;
}

int AdlLibrary::displayInfo(int adapterIndex, int* count, adl::DisplayInfo** info, int)
{
    adl::MallocCallback allocate = nullptr;
    std::vector<Display> displays;
    {
        std::lock_guard lock(mutex_);
        if (live_ == 0)
            return adl::kNotInitialized;
        if (!count || !info)
            return adl::kNullPointer;
        if (adapterIndex < 0 || adapterIndex >= static_cast<int>(adapters_.size()))
            return adl::kInvalidAdapterIndex;
        if (const int result = injected("ADL_Display_DisplayInfo_Get", adapterIndex))
            return result;
        allocate = allocate_;
        displays = adapters_[static_cast<size_t>(adapterIndex)].displays;
    }
    *count = static_cast<int>(displays.size());
    *info = nullptr;
    // With no displays the count is 0, info stays null and nothing is allocated.
    if (displays.empty())
        return adl::kOk;
    // The list comes from the allocator the caller gave to mainControlCreate, so its memory
    // belongs to that allocator.
    auto* records = static_cast<adl::DisplayInfo*>(allocate(static_cast<int>(sizeof(adl::DisplayInfo) * displays.size())));
    if (!records)
        return adl::kError;
    for (size_t d = 0; d < displays.size(); ++d) {
        adl::DisplayInfo& record = records[d];
        std::memset(&record, 0, sizeof record);
        record.displayId = {displays[d].logicalIndex, displays[d].logicalIndex, displays[d].logicalAdapterIndex,
                            displays[d].logicalAdapterIndex};
        record.displayType = displays[d].displayType;
        // Bit 0 and the mapped bit are both marked valid; bit 0 is always set, while the mapped
        // bit follows the display's mapped flag.
        record.infoMask = adl::kDisplayMapped | 0x1;
        record.infoValue = 0x1 | (displays[d].mapped ? adl::kDisplayMapped : 0);
    }
    *info = records;
    return adl::kOk;
}

int AdlLibrary::edidData(int adapterIndex, int displayIndex, adl::EdidData* edid)
{
    std::string monitorId;
    {
        std::lock_guard lock(mutex_);
        if (live_ == 0)
            return adl::kNotInitialized;
        if (!edid)
            return adl::kNullPointer;
        const Display* display = displayOf(adapterIndex, displayIndex);
        if (!display)
            return adl::kInvalidDisplayIndex;
        // An injected failure is returned before the record's size and block index are checked.
        if (const int result = injected("ADL_Display_EdidData_Get", adapterIndex))
            return result;
        monitorId = display->monitorId;
    }
    if (edid->size != static_cast<int>(sizeof(adl::EdidData)) || edid->blockIndex < 0)
        return adl::kInvalidParameter;
    // The monitor is looked up in the current display state, so one disconnected since
    // construction gives kError.
    const DisplayState displays = machine_.component<Displays>().state();
    const auto index = displays.findMonitor(fromUtf8(monitorId));
    if (!index || !displays.monitors[*index].connected)
        return adl::kError;
    const std::vector<std::uint8_t>& bytes = displays.monitors[*index].edid;
    // Block n starts at n*128: with a 256-byte EDID block 1 copies bytes 128 to 255, with a
    // 200-byte one it copies 72 bytes and zero-fills the rest, and with a 128-byte one block 1 is
    // an invalid parameter.
    const size_t start = static_cast<size_t>(edid->blockIndex) * kEdidBlock;
    if (start >= bytes.size())
        return adl::kInvalidParameter;
    std::memset(edid->data, 0, sizeof edid->data);
    const size_t length = std::min(kEdidBlock, bytes.size() - start);
    std::memcpy(edid->data, bytes.data() + start, length);
    edid->edidSize = static_cast<std::int32_t>(length);
    return adl::kOk;
}

int AdlLibrary::transfer(Transfer& record, bool write, std::uint8_t address8, std::vector<std::uint8_t> bytes,
                         size_t readLength)
{
    // Uses the bus of the monitor named in the record; callers call this with mutex_ released.
    I2cBus& bus = machine_.component<DdcCiMonitors>().bus(record.monitorId);
    // Addresses arrive in 8-bit form with the direction in bit 0 and the bus takes the 7-bit form,
    // so 0x6E and 0x6F both become 0x37.
    const std::uint8_t address = static_cast<std::uint8_t>(address8 >> 1);
    if (write)
        return bus.write(address, bytes) ? adl::kOk : adl::kError;
    const auto reply = bus.read(address, readLength);
    if (!reply)
        return adl::kError;
    // A read keeps the reply in the record, so the caller can copy it out and the log holds it.
    record.received = *reply;
    return adl::kOk;
}

int AdlLibrary::ddcBlockAccess(int adapterIndex, int displayIndex, int, int, int sendLength, const char* send,
                               int* receiveLength, char* receive)
{
    Transfer record;
    {
        std::lock_guard lock(mutex_);
        if (live_ == 0)
            return adl::kNotInitialized;
        // A positive receive length needs a buffer; the option and command arguments are not used.
        if (!send || sendLength < 1 || (receiveLength && *receiveLength > 0 && !receive))
            return adl::kInvalidParameter;
        const Display* display = displayOf(adapterIndex, displayIndex);
        if (!display)
            return adl::kInvalidDisplayIndex;
        record.timeUs = machine_.clock().nowUs();
        record.adapterIndex = adapterIndex;
        record.displayIndex = displayIndex;
        record.monitorId = display->monitorId;
        record.sent.assign(send, send + sendLength);
        // An injected failure is kept in the record instead of being returned, so the refused call
        // still reaches the transfer log without any bus traffic.
        record.result = injected("ADL_Display_DDCBlockAccess_Get", adapterIndex);
    }
    // A null or non-positive receive length means nothing is read.
    const size_t readLength = receiveLength && *receiveLength > 0 ? static_cast<size_t>(*receiveLength) : 0;
    if (record.result == adl::kOk) {
        // The first byte addresses the monitor: 0x6E writes the rest, 0x6F reads the reply.
        const std::uint8_t address = record.sent[0];
        // A read happens only when bytes were asked for and the address is odd; anything else
        // writes the bytes after the address byte, e.g. sent 6E 51 82 01 10 writes 51 82 01 10 to
        // address 0x37.
        if (readLength > 0 && (address & 1) != 0) {
            record.result = transfer(record, false, address, {}, readLength);
            if (record.result == adl::kOk) {
                // The reply is copied out and the receive length is set to its size.
                std::memcpy(receive, record.received.data(), record.received.size());
                *receiveLength = static_cast<int>(record.received.size());
            }
        } else {
            record.result = transfer(record, true, address, {record.sent.begin() + 1, record.sent.end()}, 0);
        }
    }
    // The lock is taken again only to log, so transfers_ is in completion order; calls refused by
    // the checks above are not logged.
    std::lock_guard lock(mutex_);
    transfers_.push_back(record);
    return record.result;
}

int AdlLibrary::largePayload(int adapterIndex, adl::I2cLargePayload* request)
{
    Transfer record;
    {
        std::lock_guard lock(mutex_);
        if (live_ == 0)
            return adl::kNotInitialized;
        if (!request || request->size != static_cast<int>(sizeof(adl::I2cLargePayload)) || request->dataSize < 0 ||
            (request->dataSize > 0 && !request->buffer))
            return adl::kInvalidParameter;
        // The large-payload path reaches the adapter's first display's bus when no line is named.
        const Display* display = displayOf(adapterIndex, request->line > 0 ? request->line - 1 : 0);
        if (!display)
            return adl::kInvalidDisplayIndex;
        record.timeUs = machine_.clock().nowUs();
        record.adapterIndex = adapterIndex;
        record.monitorId = display->monitorId;
        record.largePayload = true;
        record.result = injected("ADL_Display_WriteAndReadI2CLargePayload", adapterIndex);
    }
    // The address is used as given, in 8-bit form, and a line n above zero selects the display of
    // logical index n-1.
    const auto address = static_cast<std::uint8_t>(request->address);
    const auto size = static_cast<size_t>(request->dataSize);
    if (record.result == adl::kOk) {
        // A write logs the payload without an address byte, unlike the DDC path whose sent bytes
        // start with it; an unknown action is still logged, as an invalid parameter.
        if (request->action == adl::kI2cActionWrite) {
            record.sent.assign(request->buffer, request->buffer + size);
            record.result = transfer(record, true, address, record.sent, 0);
        } else if (request->action == adl::kI2cActionRead) {
            record.result = transfer(record, false, address, {}, size);
            if (record.result == adl::kOk)
                std::memcpy(request->buffer, record.received.data(), record.received.size());
        } else {
            record.result = adl::kInvalidParameter;
        }
    }
    std::lock_guard lock(mutex_);
    transfers_.push_back(record);
    return record.result;
}

// Reports adapter 0 whenever a context is live.
int AdlLibrary::primaryAdapter(int* index)
{
    std::lock_guard lock(mutex_);
    if (live_ == 0)
        return adl::kNotInitialized;
    if (!index)
        return adl::kNullPointer;
    *index = 0;
    return adl::kOk;
}

int AdlLibrary::mapConfigGet(int adapterIndex, int* mapCount, adl::DisplayMap** maps, int* targetCount,
                             adl::DisplayTarget** targets, int)
{
    MapConfig config;
    adl::MallocCallback allocate = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (live_ == 0)
            return adl::kNotInitialized;
        if (!mapCount || !maps || !targetCount || !targets)
            return adl::kNullPointer;
        const auto found = mapConfigs_.find(adapterIndex);
        if (found == mapConfigs_.end())
            return adl::kInvalidAdapterIndex;
        if (const int result = injected("ADL_Display_DisplayMapConfig_Get", adapterIndex))
            return result;
        // The config is copied under the lock and both lists are allocated after it is released,
        // as in displayInfo.
        config = found->second;
        allocate = allocate_;
    }
    *mapCount = static_cast<int>(config.maps.size());
    *targetCount = static_cast<int>(config.targets.size());
    *maps = nullptr;
    *targets = nullptr;
    // An empty list leaves its pointer null and allocates nothing.
    if (!config.maps.empty()) {
        *maps = static_cast<adl::DisplayMap*>(allocate(static_cast<int>(sizeof(adl::DisplayMap) * config.maps.size())));
        std::memcpy(*maps, config.maps.data(), sizeof(adl::DisplayMap) * config.maps.size());
    }
    if (!config.targets.empty()) {
        *targets = static_cast<adl::DisplayTarget*>(
            allocate(static_cast<int>(sizeof(adl::DisplayTarget) * config.targets.size())));
        std::memcpy(*targets, config.targets.data(), sizeof(adl::DisplayTarget) * config.targets.size());
    }
    return adl::kOk;
}

int AdlLibrary::mapConfigSet(int adapterIndex, int mapCount, const adl::DisplayMap* maps, int targetCount,
                             const adl::DisplayTarget* targets)
{
    std::lock_guard lock(mutex_);
    if (live_ == 0)
        return adl::kNotInitialized;
    const auto found = mapConfigs_.find(adapterIndex);
    if (found == mapConfigs_.end())
        return adl::kInvalidAdapterIndex;
    // The adapter index is checked before the counts and pointers.
    if (mapCount < 1 || targetCount < 1 || !maps || !targets)
        return adl::kInvalidParameter;
    if (const int result = injected("ADL_Display_DisplayMapConfig_Set", adapterIndex))
        return result;
    // The new maps and targets replace the old ones as given, without checking their contents, and
    // each accepted set is counted in mapSets_.
    found->second.maps.assign(maps, maps + mapCount);
    found->second.targets.assign(targets, targets + targetCount);
    ++mapSets_;
    return adl::kOk;
}

int AdlLibrary::colorGet(int adapterIndex, int displayIndex, int type, int* current, int* defaultValue, int* minimum,
                         int* maximum, int* step)
{
    std::lock_guard lock(mutex_);
    if (const int refusal =
            displayCallRefusal(adapterIndex, displayIndex, {current, defaultValue, minimum, maximum, step}))
        return refusal;
    if (const int result = injected("ADL_Display_Color_Get", adapterIndex))
        return result;
    // A colour never set reads as a default Color, and reading creates no entry.
    const auto found = colors_.find({adapterIndex, displayIndex, type});
    const Color color = found == colors_.end() ? Color{} : found->second;
    *current = color.current;
    *defaultValue = color.defaultValue;
    *minimum = color.minimum;
    *maximum = color.maximum;
    *step = color.step;
    return adl::kOk;
}

int AdlLibrary::colorSet(int adapterIndex, int displayIndex, int type, int value)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex))
        return refusal;
    // Every call that passes the display checks is logged, whatever its result.
    ColorCall call{machine_.clock().nowUs(), "ADL_Display_Color_Set", adapterIndex, displayIndex, type, value, {}};
    call.result = injected("ADL_Display_Color_Set", adapterIndex);
    if (call.result == adl::kOk) {
        // operator[] creates the entry with default Color values, so a first set must fall in the
        // default range; the check is inclusive, and a rejected value leaves current unchanged
        // though the entry now exists.
        Color& color = colors_[{adapterIndex, displayIndex, type}];
        if (value < color.minimum || value > color.maximum)
            call.result = adl::kInvalidParameter;
        else
            color.current = value;
    }
    noteColorCall(call);
    return call.result;
}

std::vector<AdlLibrary::ColorCall> AdlLibrary::colorCalls() const
{
    std::lock_guard lock(mutex_);
    return colorCalls_;
}

// Callers hold mutex_; entries are kept in call order.
void AdlLibrary::noteColorCall(ColorCall call)
{
    colorCalls_.push_back(std::move(call));
}

// Creates a default entry when none exists; set calls use it only after their checks pass.
AdlLibrary::DisplayColour& AdlLibrary::colourOf(int adapterIndex, int displayIndex)
{
    return displayColours_[{adapterIndex, displayIndex}];
}

AdlLibrary::DisplayColour AdlLibrary::colourCopy(int adapterIndex, int displayIndex) const
{
    // Unlike colourOf, creates nothing: a display never set reads as a default record.
    const auto found = displayColours_.find({adapterIndex, displayIndex});
    return found == displayColours_.end() ? DisplayColour{} : found->second;
}

adl::GamutData AdlLibrary::gamut(int adapterIndex, int displayIndex) const
{
    std::lock_guard lock(mutex_);
    return colourCopy(adapterIndex, displayIndex).gamut;
}

adl::Regamma AdlLibrary::regamma(int adapterIndex, int displayIndex) const
{
    std::lock_guard lock(mutex_);
    return colourCopy(adapterIndex, displayIndex).regamma;
}

adl::RegammaR1 AdlLibrary::regammaR1(int adapterIndex, int displayIndex) const
{
    std::lock_guard lock(mutex_);
    return colourCopy(adapterIndex, displayIndex).regammaR1;
}

int AdlLibrary::temperatureSource(int adapterIndex, int displayIndex) const
{
    std::lock_guard lock(mutex_);
    return colourCopy(adapterIndex, displayIndex).temperatureSource;
}

namespace {

template <class Record>
std::vector<std::uint8_t> bytesOf(const Record& record)
{
    // The record's raw bytes, padding included, so a logged call shows exactly what the caller
    // passed.
    const auto* raw = reinterpret_cast<const std::uint8_t*>(&record);
    return {raw, raw + sizeof record};
}

// A coordinate ADL can take: 0 to 1 in units of 1/10000.
bool validCoordinate(std::int32_t value)
{
    // Inclusive: 3127 and 10000 pass, -1 and 10001 fail.
    return value >= 0 && value <= 10000;
}

} // namespace

// Reports the same five capabilities, all marked valid, for every display that passes the checks.
int AdlLibrary::colorCaps(int adapterIndex, int displayIndex, int* caps, int* valid)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {caps, valid}))
        return refusal;
    if (const int result = injected("ADL_Display_ColorCaps_Get", adapterIndex))
        return result;
    *caps = adl::kColorBrightness | adl::kColorContrast | adl::kColorSaturation | adl::kColorHue |
            adl::kColorTemperature;
    *valid = *caps;
    return adl::kOk;
}

// The reference argument is not used: each display has one stored gamut.
int AdlLibrary::gamutGet(int adapterIndex, int displayIndex, int, adl::GamutData* data)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {data}))
        return refusal;
    if (const int result = injected("ADL_Display_Gamut_Get", adapterIndex))
        return result;
    *data = colourCopy(adapterIndex, displayIndex).gamut;
    return adl::kOk;
}

int AdlLibrary::gamutSet(int adapterIndex, int displayIndex, int reference, const adl::GamutData* data)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {data}))
        return refusal;
    // The reference is logged in the call's type slot and the whole record as bytes.
    ColorCall call{machine_.clock().nowUs(), "ADL_Display_Gamut_Set", adapterIndex, displayIndex, reference, 0,
                   bytesOf(*data)};
    call.result = injected("ADL_Display_Gamut_Set", adapterIndex);
    const std::int32_t coordinates[] = {data->whiteX, data->whiteY, data->redX,  data->redY,
                                        data->greenX, data->greenY, data->blueX, data->blueY};
    // Coordinates are checked only when no failure is injected; a rejected set is still logged but
    // leaves the stored gamut unchanged.
    if (call.result == adl::kOk &&
        !std::all_of(std::begin(coordinates), std::end(coordinates), validCoordinate))
        call.result = adl::kInvalidParameter;
    if (call.result == adl::kOk)
        colourOf(adapterIndex, displayIndex).gamut = *data;
    noteColorCall(call);
    return call.result;
}

int AdlLibrary::regammaGet(int adapterIndex, int displayIndex, adl::Regamma* record)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {record}))
        return refusal;
    if (const int result = injected("ADL_Display_Regamma_Get", adapterIndex))
        return result;
    *record = colourCopy(adapterIndex, displayIndex).regamma;
    return adl::kOk;
}

int AdlLibrary::regammaSet(int adapterIndex, int displayIndex, const adl::Regamma* record)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {record}))
        return refusal;
    // The record's feature field is logged in the type slot, with the record as bytes.
    ColorCall call{machine_.clock().nowUs(), "ADL_Display_Regamma_Set", adapterIndex, displayIndex, record->feature,
                   0, bytesOf(*record)};
    call.result = injected("ADL_Display_Regamma_Set", adapterIndex);
    if (call.result == adl::kOk)
        colourOf(adapterIndex, displayIndex).regamma = *record;
    noteColorCall(call);
    return call.result;
}

int AdlLibrary::regammaR1Get(int adapterIndex, int displayIndex, adl::RegammaR1* record)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {record}))
        return refusal;
    if (const int result = injected("ADL_Display_RegammaR1_Get", adapterIndex))
        return result;
    *record = colourCopy(adapterIndex, displayIndex).regammaR1;
    return adl::kOk;
}

int AdlLibrary::regammaR1Set(int adapterIndex, int displayIndex, const adl::RegammaR1* record)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {record}))
        return refusal;
    ColorCall call{machine_.clock().nowUs(), "ADL_Display_RegammaR1_Set", adapterIndex, displayIndex,
                   record->feature, 0, bytesOf(*record)};
    call.result = injected("ADL_Display_RegammaR1_Set", adapterIndex);
    if (call.result == adl::kOk)
        colourOf(adapterIndex, displayIndex).regammaR1 = *record;
    noteColorCall(call);
    return call.result;
}

int AdlLibrary::temperatureSourceGet(int adapterIndex, int displayIndex, int* source)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex, {source}))
        return refusal;
    if (const int result = injected("ADL_Display_ColorTemperatureSource_Get", adapterIndex))
        return result;
    *source = colourCopy(adapterIndex, displayIndex).temperatureSource;
    return adl::kOk;
}

int AdlLibrary::temperatureSourceSet(int adapterIndex, int displayIndex, int source)
{
    std::lock_guard lock(mutex_);
    if (const int refusal = displayCallRefusal(adapterIndex, displayIndex))
        return refusal;
    ColorCall call{machine_.clock().nowUs(), "ADL_Display_ColorTemperatureSource_Set", adapterIndex, displayIndex,
                   source, 0, {}};
    call.result = injected("ADL_Display_ColorTemperatureSource_Set", adapterIndex);
    // The sources ADL names: the EDID's and the user's.
    if (call.result == adl::kOk && source != adl::kTemperatureSourceEdid && source != adl::kTemperatureSourceUser)
        call.result = adl::kInvalidParameter;
    // Only an accepted source is stored; injected failures and invalid sources are logged and
    // leave the old value.
    if (call.result == adl::kOk)
        colourOf(adapterIndex, displayIndex).temperatureSource = source;
    noteColorCall(call);
    return call.result;
}

} // namespace sim
