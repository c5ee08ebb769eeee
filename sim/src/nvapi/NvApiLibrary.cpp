/*
 * Simulates NVAPI for one machine from the description's nvapi section. The constructor builds
 * GPUs whose outputs map to monitors and display ids, and also reads the omitted entry points and
 * the injected failures. Each API call returns kApiNotInitialized until initialize succeeds. Calls
 * check their arguments and consume any injected failure under mutex_; those that need live
 * Displays state or a monitor's DDC/CI bus use it after releasing the lock. I2C transfers and
 * color control sets are logged for i2cCalls and colorControlSets, and GPU handles are the
 * addresses of gpus_ elements.
 */
#include "sim/nvapi/NvApiLibrary.h"

#include "../DescriptionNumber.h"
#include "../VendorSection.h"
#include "sim/Displays.h"
#include "sim/Text.h"
#include "sim/ddcci/DdcCiMonitors.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace sim {
namespace {

using namespace nvapi;

// A display id for an output the description gives none: unique per GPU and output.
std::uint32_t defaultDisplayId(size_t gpu, std::uint32_t output)
{
    // Each GPU gets its own block of 0x100 ids, offset by the output number; GPU 1, output 3 gives
    // 0x80061103.
    return 0x80061000u + static_cast<std::uint32_t>(gpu) * 0x100u + output;
}

// Accepts the eleven function names plus nvapi_QueryInterface; these are the names the description
// may list as omitted.
bool knownFunctionName(const std::string& name)
{
    for (Function function : {Function::Initialize, Function::Unload, Function::GetErrorMessage,
                              Function::EnumPhysicalGPUs, Function::GetEdid, Function::I2cWrite, Function::I2cRead,
                              Function::GetDisplayConfig, Function::GetDisplayIdFromGpuAndOutputId,
                              Function::GetColorControl, Function::SetColorControl})
        if (name == NvApiLibrary::nameOf(function))
            return true;
    return name == "nvapi_QueryInterface";
}

// Failures may name only these nine; Unload, GetErrorMessage and nvapi_QueryInterface give nullopt
// and so fail the failable test.
std::optional<Function> functionNamed(const std::string& name)
{
    for (Function function : {Function::Initialize, Function::EnumPhysicalGPUs, Function::GetEdid, Function::I2cWrite,
                              Function::I2cRead, Function::GetDisplayConfig, Function::GetDisplayIdFromGpuAndOutputId,
                              Function::GetColorControl, Function::SetColorControl})
        if (name == NvApiLibrary::nameOf(function))
            return function;
    return std::nullopt;
}

} // namespace

const char* NvApiLibrary::nameOf(Function function)
{
    switch (function) {
    case Function::Initialize: return "NvAPI_Initialize";
    case Function::Unload: return "NvAPI_Unload";
    case Function::GetErrorMessage: return "NvAPI_GetErrorMessage";
    case Function::EnumPhysicalGPUs: return "NvAPI_EnumPhysicalGPUs";
    case Function::GetEdid: return "NvAPI_GPU_GetEDID";
    case Function::I2cWrite: return "NvAPI_I2CWrite";
    case Function::I2cRead: return "NvAPI_I2CRead";
    case Function::GetDisplayConfig: return "NvAPI_DISP_GetDisplayConfig";
    case Function::GetDisplayIdFromGpuAndOutputId: return "NvAPI_SYS_GetDisplayIdFromGpuAndOutputId";
    case Function::GetColorControl: return "NvAPI_DISP_GetColorControl";
    case Function::SetColorControl: return "NvAPI_DISP_SetColorControl";
    }
    return "";
}

NvApiLibrary::NvApiLibrary(Machine& machine) : machine_(machine)
{
    const pugi::xml_node section = machine.description().child("nvapi");
    // Without an nvapi element the library stays uninstalled, with no GPUs, omissions or failures.
    if (!section)
        return;
    installed_ = true;
    omitted_ = omittedEntryPoints(section, knownFunctionName);
    const auto failable = [](const std::string& name) { return functionNamed(name).has_value(); };
    for (const auto& [name, failure] : failingEntryPoints(section, failable))
        failures_[*functionNamed(name)] = {signedAttribute(failure, "status", kError, -1000, -1), std::nullopt};

    const DisplayState displays = machine.component<Displays>().state();
    std::set<std::uint32_t> displayIds;
    for (pugi::xml_node gpuNode : section.children("gpu")) {
        if (gpus_.size() == kMaxPhysicalGpus)
            malformedElement("nvapi", "has more than 64 GPUs");
        Gpu gpu;
        for (pugi::xml_node outputNode : gpuNode.children("output")) {
            Output output;
            output.number = unsignedAttribute(outputNode, "number", 0, 0, kOutputsPerGpu - 1);
            output.monitorId = outputNode.attribute("monitor").as_string();
            // The monitor attribute must be non-empty and name a monitor that Displays knows.
            if (output.monitorId.empty() || !displays.findMonitor(fromUtf8(output.monitorId)))
                malformedElement("nvapi", "output: unknown monitor \"" + output.monitorId + "\"");
            // Display ids must be nonzero and unique across all GPUs, since one set spans the
            // whole section.
            output.displayId = unsignedAttribute(outputNode, "display-id",
                                                 defaultDisplayId(gpus_.size(), output.number), 1, 0xFFFFFFFFu);
            // Only the exact value "refuse" sets the flag. The refusal is kept by monitor id in
            // refusingV3_, which refuseI2cV3 may later change.
            output.refusesI2cV3 = std::string(outputNode.attribute("i2c-v3").as_string("accept")) == "refuse";
            // Output numbers must be unique within one GPU; another GPU may reuse a number.
            if (outputOf(gpu, 1u << output.number))
                malformedElement("nvapi", "gpu: output " + std::to_string(output.number) + " is described twice");
            if (!displayIds.insert(output.displayId).second)
                malformedElement("nvapi", "output: display id " + std::to_string(output.displayId) + " is used twice");
            if (output.refusesI2cV3)
                refusingV3_.insert(output.monitorId);
            gpu.outputs.push_back(output);
        }
        // gpus_ is filled only here, so the element addresses handed out as handles stay valid.
        gpus_.push_back(std::move(gpu));
    }
}

// A times of nullopt fails every call, while a count fails that many calls. Either way it replaces
// any failure already set for the function.
void NvApiLibrary::fail(Function function, Status status, std::optional<int> times)
{
    std::lock_guard lock(mutex_);
    failures_[function] = {status, times};
}

void NvApiLibrary::refuseI2cV3(const std::string& monitorId, bool refuse)
{
    std::lock_guard lock(mutex_);
    if (refuse)
        refusingV3_.insert(monitorId);
    else
        refusingV3_.erase(monitorId);
}

std::vector<NvApiLibrary::I2cCall> NvApiLibrary::i2cCalls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void NvApiLibrary::clearI2cCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

// The caller holds mutex_. With remaining 2, the first call drops it to 1 and fails. The second
// drops it to 0, erases the entry and fails, and the third proceeds. A count of 0 or less still
// fails once.
std::optional<Status> NvApiLibrary::injected(Function function)
{
    const auto found = failures_.find(function);
    if (found == failures_.end())
        return std::nullopt;
    const Status status = found->second.status;
    if (found->second.remaining && --*found->second.remaining <= 0)
        failures_.erase(found);
    return status;
}

const NvApiLibrary::Gpu* NvApiLibrary::gpuOf(void* handle) const
{
    for (const Gpu& gpu : gpus_)
        if (handle == &gpu)
            return &gpu;
    return nullptr;
}

// The mask must be exactly the output's one bit: 0b1000 finds output 3, while 0b1100 or 0 finds
// nothing.
const NvApiLibrary::Output* NvApiLibrary::outputOf(const Gpu& gpu, std::uint32_t mask) const
{
    for (const Output& output : gpu.outputs)
        if (mask == 1u << output.number)
            return &output;
    return nullptr;
}

Status NvApiLibrary::initialize()
{
    std::lock_guard lock(mutex_);
    if (const auto status = injected(Function::Initialize))
        return *status;
    initialized_ = true;
    return kOk;
}

// Takes no injected failure and succeeds even when never initialized.
Status NvApiLibrary::unload()
{
    std::lock_guard lock(mutex_);
    initialized_ = false;
    return kOk;
}

Status NvApiLibrary::enumPhysicalGpus(void** handles, std::uint32_t* count)
{
    std::lock_guard lock(mutex_);
    if (!initialized_)
        return kApiNotInitialized;
    // A call rejected by these checks leaves a counted failure unconsumed. The caller's array must
    // hold one handle per GPU.
    if (!handles || !count)
        return kInvalidArgument;
    if (const auto status = injected(Function::EnumPhysicalGPUs))
        return *status;
    if (gpus_.empty())
        return kNvidiaDeviceNotFound;
    for (size_t g = 0; g < gpus_.size(); ++g)
        handles[g] = &gpus_[g];
    *count = static_cast<std::uint32_t>(gpus_.size());
    return kOk;
}

Status NvApiLibrary::getEdid(void* handle, std::uint32_t outputMask, EdidV3* edid)
{
    std::string monitorId;
    {
        std::lock_guard lock(mutex_);
        if (!initialized_)
            return kApiNotInitialized;
        if (!edid)
            return kInvalidArgument;
        if (edid->version != versionOf<EdidV3>(3))
            return kIncompatibleStructVersion;
        // Version and handle are checked before an injected failure is consumed.
        const Gpu* gpu = gpuOf(handle);
        if (!gpu)
            return kInvalidHandle;
        if (const auto status = injected(Function::GetEdid))
            return *status;
        const Output* output = outputOf(*gpu, outputMask);
        if (!output)
            return kInvalidArgument;
        monitorId = output->monitorId;
    }
    // The monitor id was copied out, so Displays is read without holding mutex_.
    const DisplayState displays = machine_.component<Displays>().state();
    const auto index = displays.findMonitor(fromUtf8(monitorId));
    if (!index || !displays.monitors[*index].connected)
        return kError; // nothing answers on the output's EDID address
    const std::vector<std::uint8_t>& bytes = displays.monitors[*index].edid;
    // A 256-byte EDID read at offset 128 into a buffer of at least 128 bytes gets 128 bytes, zero
    // fill after them, and size 256.
    if (edid->offset >= bytes.size())
        return kInvalidArgument;
    std::memset(edid->data, 0, sizeof edid->data);
    const size_t count = std::min(sizeof edid->data, bytes.size() - edid->offset);
    std::memcpy(edid->data, bytes.data() + edid->offset, count);
    edid->size = static_cast<std::uint32_t>(bytes.size());
    return kOk;
}

// The leading 32-bit word picks the layout. Both versions become one I2cRequest whose pointers
// still point into the caller's buffers. Version 3 must carry the deprecated speed value and a
// speedSetting from 0 to 6, which is then logged as the speed.
std::optional<NvApiLibrary::I2cRequest> NvApiLibrary::requestOf(void* record, Status& status)
{
    if (!record) {
        status = kInvalidArgument;
        return std::nullopt;
    }
    std::uint32_t version = 0;
    std::memcpy(&version, record, sizeof version);
    if (version == versionOf<I2cInfoV1>(1)) {
        const auto* info = static_cast<const I2cInfoV1*>(record);
        return I2cRequest{1, info->displayMask, info->deviceAddress, info->registerAddress, info->registerAddressSize,
                          info->data, info->dataSize, info->speedKhz};
    }
    if (version == versionOf<I2cInfoV3>(3)) {
        const auto* info = static_cast<const I2cInfoV3*>(record);
        if (info->speed != kI2cSpeedDeprecated || info->speedSetting < 0 || info->speedSetting > 6) {
            status = kInvalidArgument;
            return std::nullopt;
        }
        return I2cRequest{3, info->displayMask, info->deviceAddress, info->registerAddress, info->registerAddressSize,
                          info->data, info->dataSize, static_cast<std::uint32_t>(info->speedSetting)};
    }
    status = kIncompatibleStructVersion;
    return std::nullopt;
}

// An uninitialized library is reported ahead of a parse error. Calls rejected before call is
// filled are not logged; every later outcome, injected failures included, is appended to calls_.
Status NvApiLibrary::i2c(void* handle, void* record, bool write)
{
    Status status = kOk;
    const auto request = requestOf(record, status);
    I2cCall call;
    {
        std::lock_guard lock(mutex_);
        if (!initialized_)
            return kApiNotInitialized;
        if (!request)
            return status;
        const Gpu* gpu = gpuOf(handle);
        if (!gpu)
            return kInvalidHandle;
        const Output* output = outputOf(*gpu, request->displayMask);
        if (!output || (request->dataSize > 0 && !request->data) ||
            (request->registerAddressSize > 0 && !request->registerAddress))
            return kInvalidArgument;
        call.timeUs = machine_.clock().nowUs();
        call.write = write;
        call.recordVersion = request->version;
        call.speed = request->speed;
        call.monitorId = output->monitorId;
        call.deviceAddress = request->deviceAddress;
        call.registerAddress.assign(request->registerAddress, request->registerAddress + request->registerAddressSize);
        // An injected failure takes precedence over the version 3 refusal. In either case the bus
        // is never touched.
        if (const auto failure = injected(write ? Function::I2cWrite : Function::I2cRead))
            call.status = *failure;
        else if (request->version == 3 && refusingV3_.count(output->monitorId))
            call.status = kNotSupported;
    }

    if (call.status == kOk) {
        I2cBus& bus = machine_.component<DdcCiMonitors>().bus(call.monitorId);
        // The record names the 8-bit address; the bus counts in 7 bits.
        const std::uint8_t address = static_cast<std::uint8_t>(request->deviceAddress >> 1);
        if (write) {
            // The register address and the data go out as one transfer, but only the data is
            // logged.
            std::vector<std::uint8_t> bytes = call.registerAddress;
            bytes.insert(bytes.end(), request->data, request->data + request->dataSize);
            call.data.assign(request->data, request->data + request->dataSize);
            if (!bus.write(address, bytes))
                call.status = kError;
        } else {
            std::optional<std::vector<std::uint8_t>> bytes;
            // Writes the register address first if there is one, then reads dataSize bytes; if
            // either step fails the result is kError.
            if (call.registerAddress.empty() || bus.write(address, call.registerAddress))
                bytes = bus.read(address, request->dataSize);
            if (bytes) {
                std::copy(bytes->begin(), bytes->end(), request->data);
                call.data = *bytes;
            } else {
                call.status = kError;
            }
        }
    }
    std::lock_guard lock(mutex_);
    calls_.push_back(call);
    return call.status;
}

Status NvApiLibrary::i2cWrite(void* gpu, void* record)
{
    return i2c(gpu, record, true);
}

Status NvApiLibrary::i2cRead(void* gpu, void* record)
{
    return i2c(gpu, record, false);
}

// Follows a two-call pattern: with paths null only the count is returned. Otherwise pathCount must
// cover every path and each path must be version 2. Source ids are Displays source indices.
// Monitors on no GPU output are skipped, and sources left without targets get no path; source 0 on
// two listed monitors plus source 1 on an unlisted one give a single path with two targets.
Status NvApiLibrary::getDisplayConfig(std::uint32_t* pathCount, PathInfoV2* paths)
{
    // Display ids of the monitors on the GPUs' outputs, by monitor id.
    std::map<std::wstring, std::uint32_t> displayIds;
    {
        std::lock_guard lock(mutex_);
        if (!initialized_)
            return kApiNotInitialized;
        if (!pathCount)
            return kInvalidArgument;
        if (const auto status = injected(Function::GetDisplayConfig))
            return *status;
        // If one monitor sits on several outputs, the last output's display id wins.
        for (const Gpu& gpu : gpus_)
            for (const Output& output : gpu.outputs)
                displayIds[fromUtf8(output.monitorId)] = output.displayId;
    }
    // One path per desktop source the GPUs show; its targets are the monitors showing it.
    const DisplayState displays = machine_.component<Displays>().state();
    std::vector<std::pair<std::uint32_t, std::vector<std::uint32_t>>> found;
    for (size_t source = 0; source < displays.sources.size(); ++source) {
        std::vector<std::uint32_t> targets;
        for (size_t monitor : displays.monitorsOn(source)) {
            const auto id = displayIds.find(displays.monitors[monitor].id);
            if (id != displayIds.end())
                targets.push_back(id->second);
        }
        if (!targets.empty())
            found.emplace_back(static_cast<std::uint32_t>(source), std::move(targets));
    }
    if (!paths) {
        *pathCount = static_cast<std::uint32_t>(found.size());
        return kOk;
    }
    if (*pathCount < found.size())
        return kInvalidArgument;
    for (size_t p = 0; p < found.size(); ++p) {
        PathInfoV2& path = paths[p];
        if (path.version != versionOf<PathInfoV2>(2))
            return kIncompatibleStructVersion;
        const std::vector<std::uint32_t>& targets = found[p].second;
        path.sourceId = found[p].first;
        if (path.targetInfo) {
            if (path.targetInfoCount < targets.size())
                return kInvalidArgument;
            for (size_t t = 0; t < targets.size(); ++t) {
                path.targetInfo[t].displayId = targets[t];
                path.targetInfo[t].targetId = static_cast<std::uint32_t>(t);
                if (path.targetInfo[t].details &&
                    path.targetInfo[t].details->version != versionOf<PathTargetDetails>(1))
                    return kIncompatibleStructVersion;
            }
        }
        // Set to the real count even without targetInfo, so a caller can size the array and call
        // again.
        path.targetInfoCount = static_cast<std::uint32_t>(targets.size());
    }
    *pathCount = static_cast<std::uint32_t>(found.size());
    return kOk;
}

Status NvApiLibrary::displayIdFromGpuAndOutput(void* handle, std::uint32_t outputMask, std::uint32_t* displayId)
{
    std::lock_guard lock(mutex_);
    if (!initialized_)
        return kApiNotInitialized;
    if (!displayId)
        return kInvalidArgument;
    const Gpu* gpu = gpuOf(handle);
    if (!gpu)
        return kInvalidHandle;
    // The handle is checked before an injected failure is consumed, but the output mask only
    // after.
    if (const auto status = injected(Function::GetDisplayIdFromGpuAndOutputId))
        return *status;
    const Output* output = outputOf(*gpu, outputMask);
    if (!output)
        return kInvalidArgument;
    *displayId = output->displayId;
    return kOk;
}

bool NvApiLibrary::knowsDisplayId(std::uint32_t displayId) const
{
    for (const Gpu& gpu : gpus_)
        for (const Output& output : gpu.outputs)
            if (output.displayId == displayId)
                return true;
    return false;
}

// The checks shared by get and set, in order: initialized, non-null record, version 2, known
// display id. Callers hold mutex_.
Status NvApiLibrary::colorControlRefusal(std::uint32_t displayId, const ColorControlV2* control) const
{
    if (!initialized_)
        return kApiNotInitialized;
    if (!control)
        return kInvalidArgument;
    if (control->version != versionOf<ColorControlV2>(2))
        return kIncompatibleStructVersion;
    if (!knowsDisplayId(displayId))
        return kInvalidArgument;
    return kOk;
}

std::vector<NvApiLibrary::ColorControlSet> NvApiLibrary::colorControlSets() const
{
    std::lock_guard lock(mutex_);
    return colorControlSets_;
}

// Returns the last record set successfully for the display, or a zeroed record carrying only the
// version. The caller's whole record is overwritten, so its table pointers come back null.
Status NvApiLibrary::getColorControl(std::uint32_t displayId, void* record)
{
    std::lock_guard lock(mutex_);
    auto* control = static_cast<ColorControlV2*>(record);
    if (const Status refusal = colorControlRefusal(displayId, control); refusal != kOk)
        return refusal;
    if (const auto status = injected(Function::GetColorControl))
        return *status;
    ColorControlV2 current{};
    current.version = versionOf<ColorControlV2>(2);
    if (const auto found = colorControls_.find(displayId); found != colorControls_.end())
        current = found->second;
    *control = current;
    return kOk;
}

// Every call past the shared checks is logged, and only a successful one updates the stored
// record. The combined table is copied only when combinedSize is exactly two tables of
// kColorTableFloats floats. Without it the status is kInvalidArgument, unless an injected failure
// decides it first.
Status NvApiLibrary::setColorControl(std::uint32_t displayId, void* record)
{
    std::lock_guard lock(mutex_);
    auto* control = static_cast<ColorControlV2*>(record);
    if (const Status refusal = colorControlRefusal(displayId, control); refusal != kOk)
        return refusal;
    ColorControlSet set;
    set.displayId = displayId;
    set.record = *control;
    set.record.decodingTable = set.record.rampTable = set.record.combinedTable = nullptr;
    const std::uint32_t tableBytes = 2 * kColorTableFloats * sizeof(float);
    if (control->combinedTable && control->combinedSize == tableBytes)
        set.combinedTable.assign(control->combinedTable, control->combinedTable + 2 * kColorTableFloats);
    if (const auto status = injected(Function::SetColorControl))
        set.status = *status;
    else if (set.combinedTable.empty())
        set.status = kInvalidArgument;
    if (set.status == kOk)
        colorControls_[displayId] = set.record;
    colorControlSets_.push_back(set);
    return set.status;
}

} // namespace sim
