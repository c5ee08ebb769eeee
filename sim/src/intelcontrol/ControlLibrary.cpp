/*
 * Simulates a GPU control library from the description's intel-control section: its devices, their
 * outputs (each tied to a monitor), a colour pipeline per output and an I2C path onto that
 * monitor's DDC/CI bus. The handles it gives out are the addresses of apiToken_ and of the owned
 * device and output objects, found again by search. Device and output calls work only while init's
 * handle is open. Each entry checks its arguments in a fixed order, then any injected failure,
 * then acts; I2C and set calls are recorded for inspection. mutex_ guards the state and is
 * released around calls into Displays and the bus.
 */
#include "sim/intelcontrol/ControlLibrary.h"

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

bool yes(pugi::xml_node node, const char* name, bool fallback)
{
    // An absent attribute gives the fallback; any value other than yes or no stops with a
    // malformed-element error.
    const std::string value = node.attribute(name).as_string(fallback ? "yes" : "no");
    if (value != "yes" && value != "no")
        malformedElement("intel-control", std::string(node.name()) + ": " + name + " must be yes or no");
    return value == "yes";
}

constexpr size_t kEdidBlock = 128;
// The version that init reports to every caller.
constexpr std::uint32_t kSupportedVersion = 0x00010000;

} // namespace

const std::vector<std::string>& ControlLibrary::entryNames()
{
    // The known entry names; the description's omitted and failing entries are checked against
    // them.
    static const std::vector<std::string> names = {
        "ctlInit", "ctlClose", "ctlEnumerateDevices", "ctlEnumerateDisplayOutputs", "ctlGetDisplayProperties",
        "ctlPanelDescriptorAccess", "ctlI2CAccess", "ctlPixelTransformationGetConfig",
        "ctlPixelTransformationSetConfig"};
    return names;
}

ControlLibrary::ControlLibrary(Machine& machine) : machine_(machine)
{
    const pugi::xml_node section = machine.description().child("intel-control");
    // Without an intel-control section the library is not installed and has no devices.
    if (!section)
        return;
    installed_ = true;
    const auto known = [](const std::string& name) {
        const auto& names = entryNames();
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    omitted_ = omittedEntryPoints(section, known);
    for (const auto& [name, failure] : failingEntryPoints(section, known))
        failures_[name] = unsignedAttribute(failure, "result", ctl::kInvalidArgument, 1, 0xFFFFFFFFu);
    const DisplayState displays = machine.component<Displays>().state();
    for (pugi::xml_node deviceNode : section.children("device")) {
        auto device = std::make_unique<DeviceState>();
        for (pugi::xml_node node : deviceNode.children("output")) {
            auto state = std::make_unique<OutputState>();
            Output& output = state->description;
            output.monitorId = node.attribute("monitor").as_string();
            // Every output must name a monitor that the Displays part knows.
            if (output.monitorId.empty() || !displays.findMonitor(fromUtf8(output.monitorId)))
                malformedElement("intel-control", "output: unknown monitor \"" + output.monitorId + "\"");
            output.attached = yes(node, "attached", true);
            output.active = yes(node, "active", true);
            output.propertiesFail = std::string(node.attribute("properties").as_string("answer")) == "fail";
            // 0 means the whole descriptor; a larger value caps what panelDescriptorAccess hands
            // out.
            output.descriptorBytes = unsignedAttribute(node, "descriptor-bytes", 0, 0, 512);
            // 0 means the output offers no 1D block in capabilityBlocks.
            output.samplesPerChannel = unsignedAttribute(node, "lut1d", 1024, 0, 65536);
            // A value of 1 is refused because the identity ramp below divides by n - 1.
            if (output.samplesPerChannel == 1)
                malformedElement("intel-control", "output: a 1D look-up table needs at least two samples");
            output.samplesPerAxis = unsignedAttribute(node, "lut3d", 17, 0, 65);
            output.matrix = yes(node, "csc", true);
            // The pipeline starts as the identity: a straight ramp and the unit matrix.
            const std::uint32_t n = output.samplesPerChannel;
            // Each of the three channels gets n samples i/(n - 1): with 1024 samples that is 0,
            // 1/1023 and so on up to 1. With n 0 nothing is added. The 3D table stays empty until
            // a caller sets one.
            for (int channel = 0; channel < 3; ++channel)
                for (std::uint32_t i = 0; i < n; ++i)
                    state->oneD.push_back(static_cast<double>(i) / (n - 1));
            for (int d = 0; d < 3; ++d)
                state->matrix.matrix[d][d] = 1.0;
            device->outputs.push_back(std::move(state));
        }
        devices_.push_back(std::move(device));
    }
}

void ControlLibrary::fail(const std::string& entryName, std::uint32_t result)
{
    std::lock_guard lock(mutex_);
    // kSuccess clears an injected failure; any other result replaces it.
    if (result == ctl::kSuccess)
        failures_.erase(entryName);
    else
        failures_[entryName] = result;
}

std::vector<ControlLibrary::SetCall> ControlLibrary::setCalls() const
{
    std::lock_guard lock(mutex_);
    // Returns copies, so the caller can look at them after the lock is released.
    return setCalls_;
}

std::vector<ControlLibrary::I2cCall> ControlLibrary::i2cCalls() const
{
    std::lock_guard lock(mutex_);
    return i2cCalls_;
}

void ControlLibrary::clearCalls()
{
    std::lock_guard lock(mutex_);
    setCalls_.clear();
    i2cCalls_.clear();
}

int ControlLibrary::initCalls() const
{
    std::lock_guard lock(mutex_);
    return initCalls_;
}

int ControlLibrary::openHandles() const
{
    std::lock_guard lock(mutex_);
    return openHandles_;
}

std::vector<double> ControlLibrary::current1dLut(const std::string& monitorId) const
{
    std::lock_guard lock(mutex_);
    // The first output tied to the monitor wins; an unknown monitor gives an empty list.
    for (const auto& device : devices_)
        for (const auto& output : device->outputs)
            if (output->description.monitorId == monitorId)
                return output->oneD;
    return {};
}

ctl::MatrixConfig ControlLibrary::currentMatrix(const std::string& monitorId) const
{
    std::lock_guard lock(mutex_);
    for (const auto& device : devices_)
        for (const auto& output : device->outputs)
            if (output->description.monitorId == monitorId)
                return output->matrix;
    return {};
}

std::uint32_t ControlLibrary::injected(const std::string& entryName) const
{
    // Callers hold mutex_; an entry with no injected failure returns kSuccess.
    const auto found = failures_.find(entryName);
    return found == failures_.end() ? ctl::kSuccess : found->second;
}

bool ControlLibrary::handleOpen(void* apiHandle) const
{
    // Only the address of apiToken_ is a valid API handle, and only while a handle is open.
    return openHandles_ > 0 && apiHandle == &apiToken_;
}

ControlLibrary::DeviceState* ControlLibrary::deviceOf(void* handle) const
{
    // While the library is closed, no device or output handle is valid. A handle is matched by
    // address against the owned objects, so a foreign pointer is never followed.
    if (openHandles_ == 0)
        return nullptr;
    for (const auto& device : devices_)
        if (device.get() == handle)
            return device.get();
    return nullptr;
}

ControlLibrary::OutputState* ControlLibrary::outputOf(void* handle) const
{
    if (openHandles_ == 0)
        return nullptr;
    for (const auto& device : devices_)
        for (const auto& output : device->outputs)
            if (output.get() == handle)
                return output.get();
    return nullptr;
}

std::uint32_t ControlLibrary::outputCallRefusal(void* output, const void* record, OutputState*& state) const
{
    // Checks go in this order: null handle, unknown output, null record. On success, state is set
    // for the caller.
    if (!output)
        return ctl::kInvalidNullHandle;
    state = outputOf(output);
    if (!state)
        return ctl::kInvalidArgument;
    if (!record)
        return ctl::kInvalidNullPointer;
    return ctl::kSuccess;
}

std::vector<ctl::BlockConfig> ControlLibrary::capabilityBlocks(const Output& output) const
{
    // Lists the blocks an output offers, in the order 1D LUT, matrix, 3D LUT, leaving out each one
    // the description turned off. Both get and set calls check block ids against this list.
    std::vector<ctl::BlockConfig> blocks;
    const auto block = [](std::uint32_t id, std::uint32_t type) {
        ctl::BlockConfig config{};
        config.size = sizeof config;
        config.blockId = id;
        config.blockType = type;
        return config;
    };
    if (output.samplesPerChannel > 0) {
        ctl::BlockConfig config = block(kBlockId1dLut, ctl::kBlock1dLut);
        config.config.oneD.samplesPerChannel = output.samplesPerChannel;
        config.config.oneD.channels = 3;
        blocks.push_back(config);
    }
    if (output.matrix)
        blocks.push_back(block(kBlockIdMatrix, ctl::kBlockMatrix));
    if (output.samplesPerAxis > 0) {
        ctl::BlockConfig config = block(kBlockId3dLut, ctl::kBlock3dLut);
        config.config.threeD.samplesPerAxis = output.samplesPerAxis;
        blocks.push_back(config);
    }
    return blocks;
}

std::uint32_t ControlLibrary::init(ctl::InitArgs* args, void** apiHandle)
{
    std::lock_guard lock(mutex_);
    // Checks go in this order: null pointers, record size, injected failure; only after them is
    // anything written.
    if (!args || !apiHandle)
        return ctl::kInvalidNullPointer;
    if (args->size != sizeof(ctl::InitArgs))
        return ctl::kInvalidSize;
    if (const std::uint32_t result = injected("ctlInit"))
        return result;
    args->supportedVersion = kSupportedVersion;
    *apiHandle = &apiToken_;
    // One handle per process: a second initialisation is told so and given the same handle.
    if (openHandles_ > 0)
        return ctl::kAlreadyInitialized;
    // A second init still gets the version and the same handle, but the open count and initCalls_
    // stay as they are, so initCalls_ counts only inits that opened the handle.
    ++openHandles_;
    ++initCalls_;
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::close(void* apiHandle)
{
    std::lock_guard lock(mutex_);
    if (!apiHandle)
        return ctl::kInvalidNullHandle;
    if (!handleOpen(apiHandle))
        return ctl::kInvalidApiHandle;
    if (const std::uint32_t result = injected("ctlClose"))
        return result;
    // With one open handle this closes it, after which device and output handles stop working too.
    --openHandles_;
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::enumerateDevices(void* apiHandle, std::uint32_t* count, void** devices)
{
    std::lock_guard lock(mutex_);
    if (!apiHandle)
        return ctl::kInvalidNullHandle;
    if (!handleOpen(apiHandle))
        return ctl::kInvalidApiHandle;
    if (!count)
        return ctl::kInvalidNullPointer;
    if (const std::uint32_t result = injected("ctlEnumerateDevices"))
        return result;
    // Called with no array, the entry reports the total. With an array, it fills at most *count
    // entries and sets *count to how many it filled: 3 devices and *count 2 give the first two and
    // 2.
    if (!devices) {
        *count = static_cast<std::uint32_t>(devices_.size());
        return ctl::kSuccess;
    }
    const std::uint32_t handed = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(devices_.size()));
    for (std::uint32_t d = 0; d < handed; ++d)
        devices[d] = devices_[d].get();
    *count = handed;
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::enumerateDisplayOutputs(void* device, std::uint32_t* count, void** outputs)
{
    std::lock_guard lock(mutex_);
    if (!device)
        return ctl::kInvalidNullHandle;
    DeviceState* state = deviceOf(device);
    if (!state)
        return ctl::kInvalidArgument;
    if (!count)
        return ctl::kInvalidNullPointer;
    if (const std::uint32_t result = injected("ctlEnumerateDisplayOutputs"))
        return result;
    // Same two-step pattern as enumerateDevices, over the device's outputs.
    if (!outputs) {
        *count = static_cast<std::uint32_t>(state->outputs.size());
        return ctl::kSuccess;
    }
    const std::uint32_t handed = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(state->outputs.size()));
    for (std::uint32_t o = 0; o < handed; ++o)
        outputs[o] = state->outputs[o].get();
    *count = handed;
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::displayProperties(void* output, ctl::DisplayProperties* properties)
{
    std::lock_guard lock(mutex_);
    OutputState* state = nullptr;
    if (const std::uint32_t refusal = outputCallRefusal(output, properties, state))
        return refusal;
    if (properties->size != sizeof(ctl::DisplayProperties))
        return ctl::kInvalidSize;
    if (const std::uint32_t result = injected("ctlGetDisplayProperties"))
        return result;
    // The description can make this output fail its properties read after all checks pass.
    if (state->description.propertiesFail)
        return ctl::kDataRead;
    properties->displayConfigFlags = (state->description.active ? ctl::kOutputActive : 0) |
                                     (state->description.attached ? ctl::kOutputAttached : 0);
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::panelDescriptorAccess(void* output, ctl::PanelDescriptorAccess* access)
{
    // The output's description is copied under the lock, which is released before the Displays
    // part is asked.
    Output description;
    {
        std::lock_guard lock(mutex_);
        OutputState* state = nullptr;
        if (const std::uint32_t refusal = outputCallRefusal(output, access, state))
            return refusal;
        if (access->size != sizeof(ctl::PanelDescriptorAccess) || access->operation != ctl::kOperationRead)
            return ctl::kInvalidArgument;
        if (const std::uint32_t result = injected("ctlPanelDescriptorAccess"))
            return result;
        description = state->description;
    }
    const DisplayState displays = machine_.component<Displays>().state();
    const auto index = displays.findMonitor(fromUtf8(description.monitorId));
    // A monitor that is not connected has no descriptor to read.
    if (!index || !displays.monitors[*index].connected)
        return ctl::kDataRead;
    std::vector<std::uint8_t> edid = displays.monitors[*index].edid;
    // The descriptor block asked for, 128 bytes each; block 0 holds the whole EDID as read.
    const size_t start = static_cast<size_t>(access->blockNumber) * kEdidBlock;
    // With a 256-byte EDID, block 1 starts at 128 and yields 128 bytes; block 2 starts at 256 and
    // is refused.
    if (start >= edid.size())
        return ctl::kInvalidArgument;
    edid.erase(edid.begin(), edid.begin() + static_cast<std::ptrdiff_t>(start));
    // descriptor-bytes caps the bytes returned from the block's start; 0 leaves them all.
    if (description.descriptorBytes > 0 && description.descriptorBytes < edid.size())
        edid.resize(description.descriptorBytes);
    // Called with no buffer, the entry reports the size to allocate.
    if (!access->descriptorData) {
        access->descriptorDataSize = static_cast<std::uint32_t>(edid.size());
        return ctl::kSuccess;
    }
    // A buffer that is too small is refused, and its size field is left as it was.
    if (access->descriptorDataSize < edid.size())
        return ctl::kInvalidSize;
    std::memcpy(access->descriptorData, edid.data(), edid.size());
    access->descriptorDataSize = static_cast<std::uint32_t>(edid.size());
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::i2cAccess(void* output, ctl::I2cAccess* access)
{
    // Every call that passes the size and operation checks is recorded in i2cCalls_, failures
    // included. The lock is dropped for the bus transfer and taken again to record it.
    I2cCall call;
    {
        std::lock_guard lock(mutex_);
        OutputState* state = nullptr;
        if (const std::uint32_t refusal = outputCallRefusal(output, access, state))
            return refusal;
        if (access->size != sizeof(ctl::I2cAccess) || access->dataSize > sizeof access->data)
            return ctl::kInvalidSize;
        if (access->operation != ctl::kOperationRead && access->operation != ctl::kOperationWrite)
            return ctl::kInvalidArgument;
        call.timeUs = machine_.clock().nowUs();
        call.monitorId = state->description.monitorId;
        call.operation = access->operation;
        call.address = access->address;
        call.offset = access->offset;
        // An injected failure skips the bus entirely but is still recorded.
        call.result = injected("ctlI2CAccess");
    }
    if (call.result == ctl::kSuccess) {
        I2cBus& bus = machine_.component<DdcCiMonitors>().bus(call.monitorId);
        // The 8-bit bus address becomes the 7-bit one: 0x6E gives 0x37.
        const auto address = static_cast<std::uint8_t>((access->address & 0xFF) >> 1);
        if (access->operation == ctl::kOperationWrite) {
            // The offset goes first, as the register index the device reads the data under.
            call.bytes.push_back(static_cast<std::uint8_t>(access->offset));
            call.bytes.insert(call.bytes.end(), access->data, access->data + access->dataSize);
            if (!bus.write(address, call.bytes))
                call.result = ctl::kDataWrite;
        } else {
            // The read asks for dataSize bytes, and dataSize is then set to what came back.
            const auto reply = bus.read(address, access->dataSize);
            if (!reply) {
                call.result = ctl::kDataRead;
            } else {
                call.bytes = *reply;
                std::memcpy(access->data, reply->data(), reply->size());
                access->dataSize = static_cast<std::uint32_t>(reply->size());
            }
        }
    }
    std::lock_guard lock(mutex_);
    i2cCalls_.push_back(call);
    return call.result;
}

std::uint32_t ControlLibrary::pixelTransformationGetConfig(void* output, ctl::PipeGetConfig* query)
{
    std::lock_guard lock(mutex_);
    OutputState* state = nullptr;
    if (const std::uint32_t refusal = outputCallRefusal(output, query, state))
        return refusal;
    if (query->size != sizeof(ctl::PipeGetConfig))
        return ctl::kInvalidSize;
    if (const std::uint32_t result = injected("ctlPixelTransformationGetConfig"))
        return result;
    // The capability list decides which block ids exist for both query kinds.
    const std::vector<ctl::BlockConfig> capability = capabilityBlocks(state->description);
    if (query->queryType == ctl::kQueryCapability) {
        // The capability query uses the same two-step count-then-fill pattern; a buffer with fewer
        // slots than there are blocks is refused.
        if (!query->blocks) {
            query->numBlocks = static_cast<std::uint32_t>(capability.size());
            return ctl::kSuccess;
        }
        if (query->numBlocks < capability.size())
            return ctl::kInvalidSize;
        std::copy(capability.begin(), capability.end(), query->blocks);
        query->numBlocks = static_cast<std::uint32_t>(capability.size());
        return ctl::kSuccess;
    }
    if (query->queryType != ctl::kQueryCurrent || !query->blocks)
        return ctl::kInvalidArgument;
    // The current configuration of each block the caller names by its id.
    for (std::uint32_t b = 0; b < query->numBlocks; ++b) {
        // Blocks are filled as they are reached, so an unknown id or a too-small buffer later in
        // the list fails the call after earlier blocks were already written.
        ctl::BlockConfig& block = query->blocks[b];
        const auto known = std::find_if(capability.begin(), capability.end(),
                                        [&](const ctl::BlockConfig& c) { return c.blockId == block.blockId; });
        if (known == capability.end())
            return ctl::kInvalidArgument;
        block.blockType = known->blockType;
        if (block.blockType == ctl::kBlock1dLut) {
            ctl::OneDLutConfig& lut = block.config.oneD;
            const std::uint32_t n = state->description.samplesPerChannel;
            // The caller's buffer must hold at least n samples for 3 channels; 3n values are
            // copied, with the channels one after another.
            if (!lut.sampleValues || lut.samplesPerChannel < n || lut.channels < 3)
                return ctl::kInvalidSize;
            std::copy(state->oneD.begin(), state->oneD.end(), lut.sampleValues);
            lut.samplesPerChannel = n;
            lut.channels = 3;
        } else if (block.blockType == ctl::kBlockMatrix) {
            block.config.matrix = state->matrix;
        } else {
            ctl::ThreeDLutConfig& lut = block.config.threeD;
            const std::uint32_t n = state->description.samplesPerAxis;
            // The 3D table is copied only into a large enough buffer and only once one has been
            // set; otherwise just its size is reported, without an error.
            if (lut.entries && lut.samplesPerAxis >= n && !state->threeD.empty())
                std::copy(state->threeD.begin(), state->threeD.end(), lut.entries);
            lut.samplesPerAxis = n;
        }
    }
    return ctl::kSuccess;
}

std::uint32_t ControlLibrary::pixelTransformationSetConfig(void* output, ctl::PipeSetConfig* set)
{
    std::lock_guard lock(mutex_);
    OutputState* state = nullptr;
    if (const std::uint32_t refusal = outputCallRefusal(output, set, state))
        return refusal;
    // blocks is checked before size, so a null blocks pointer reports a null pointer even when the
    // size is also wrong.
    if (!set->blocks)
        return ctl::kInvalidNullPointer;
    if (set->size != sizeof(ctl::PipeSetConfig) || set->numBlocks != 1)
        return ctl::kInvalidSize;
    const ctl::BlockConfig& block = set->blocks[0];
    // From here on, every call is recorded in setCalls_ whatever its result.
    SetCall call;
    call.timeUs = machine_.clock().nowUs();
    call.monitorId = state->description.monitorId;
    call.operation = set->operation;
    call.flags = set->flags;
    call.blockId = block.blockId;
    call.blockType = block.blockType;
    const std::vector<ctl::BlockConfig> capability = capabilityBlocks(state->description);
    const auto known = std::find_if(capability.begin(), capability.end(), [&](const ctl::BlockConfig& c) {
        return c.blockId == block.blockId && c.blockType == block.blockType;
    });
    call.result = injected("ctlPixelTransformationSetConfig");
    // Only a custom set of a block this output offers, with the exact id and type pair and the
    // right block size, goes on.
    if (call.result == ctl::kSuccess && (set->operation != ctl::kSetCustom || known == capability.end() ||
                                         block.size != sizeof(ctl::BlockConfig)))
        call.result = ctl::kInvalidArgument;
    if (call.result == ctl::kSuccess) {
        if (block.blockType == ctl::kBlock1dLut) {
            const ctl::OneDLutConfig& lut = block.config.oneD;
            call.samplesPerChannel = lut.samplesPerChannel;
            call.channels = lut.channels;
            // The sample count must equal the output's own; 3n values are read and replace the
            // current table.
            if (!lut.sampleValues || lut.samplesPerChannel != state->description.samplesPerChannel ||
                lut.channels != 3) {
                call.result = ctl::kInvalidArgument;
            } else {
                call.values.assign(lut.sampleValues, lut.sampleValues + size_t{lut.samplesPerChannel} * 3);
                state->oneD = call.values;
            }
        } else if (block.blockType == ctl::kBlock3dLut) {
            const ctl::ThreeDLutConfig& lut = block.config.threeD;
            call.samplesPerAxis = lut.samplesPerAxis;
            const size_t n = state->description.samplesPerAxis;
            // A 3D table needs kSetFlag3dLut in the call's flags and exactly n samples per axis.
            // Then n³ × 3 values are read, which is 14739 for n 17.
            if (!lut.entries || lut.samplesPerAxis != n || (set->flags & ctl::kSetFlag3dLut) == 0) {
                call.result = ctl::kInvalidArgument;
            } else {
                call.values.assign(lut.entries, lut.entries + n * n * n * 3);
                state->threeD = call.values;
            }
        } else {
            // The matrix is taken without checks and recorded as the whole MatrixConfig, read as
            // doubles from preOffsets onward.
            const ctl::MatrixConfig& matrix = block.config.matrix;
            const double* first = matrix.preOffsets;
            call.values.assign(first, first + sizeof(ctl::MatrixConfig) / sizeof(double));
            state->matrix = matrix;
        }
    }
    setCalls_.push_back(call);
    return call.result;
}

} // namespace sim
