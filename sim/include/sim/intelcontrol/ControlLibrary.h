#pragma once
// The Intel Graphics Control Library of the machine ("ControlLib32.dll"), described in the
// <intel-control> section: its devices (adapters), each device's display outputs with their
// attached and active flags and their monitors, the panel descriptor (the monitor's EDID), I2C to
// each monitor's own bus, and each output's pixel-transformation pipeline (a 1D look-up table, a
// colour-space matrix and a 3D look-up table, each optional, with the sizes the description
// gives). Every set-config call is recorded with the values it carried.
//
// Tests make calls fail (`fail`), read the records and the current pipeline state, and open an
// API handle of their own to see the library answer "already initialised".
//
// Thread-safe: the state is kept under one lock, never held across a bus transaction.
#include "sim/Machine.h"
#include "sim/intelcontrol/ControlLibRecords.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sim {

class ControlLibrary : public Component {
public:
    struct Output {
        std::string monitorId;
        bool attached = true;
        bool active = true;
        bool propertiesFail = false;
        // Bytes of the panel descriptor handed out; 0: the monitor's whole EDID.
        std::uint32_t descriptorBytes = 0;
        std::uint32_t samplesPerChannel = 1024;  // 0: no 1D look-up table
        std::uint32_t samplesPerAxis = 17;       // 0: no 3D look-up table
        bool matrix = true;
    };
    struct Device {
        std::vector<Output> outputs;
    };
    // One ctlPixelTransformationSetConfig call as the library saw it.
    struct SetCall {
        std::uint64_t timeUs = 0;
        std::string monitorId;
        std::uint32_t operation = 0;
        std::uint32_t flags = 0;
        std::uint32_t blockId = 0;
        std::uint32_t blockType = 0;
        std::uint32_t samplesPerChannel = 0;  // 1D
        std::uint32_t channels = 0;           // 1D
        std::uint32_t samplesPerAxis = 0;     // 3D
        // 1D: the planar samples; 3D: the triples; matrix: pre-offsets, post-offsets, matrix.
        std::vector<double> values;
        std::uint32_t result = ctl::kSuccess;
    };
    // One I2C access.
    struct I2cCall {
        std::uint64_t timeUs = 0;
        std::string monitorId;
        std::uint32_t operation = 0;
        std::uint32_t address = 0;
        std::uint32_t offset = 0;
        std::vector<std::uint8_t> bytes;  // written, or read
        std::uint32_t result = ctl::kSuccess;
    };

    // Block ids of an output's pipeline, in the order the capability query lists them.
    static constexpr std::uint32_t kBlockId1dLut = 1;
    static constexpr std::uint32_t kBlockIdMatrix = 2;
    static constexpr std::uint32_t kBlockId3dLut = 3;

    // Throws std::runtime_error when the section is malformed.
    explicit ControlLibrary(Machine& machine);

    bool installed() const noexcept { return installed_; }
    bool omits(const std::string& entryName) const { return omitted_.count(entryName) != 0; }
    static const std::vector<std::string>& entryNames();

    // Every call of the entry point from now on answers `result` (kSuccess lifts it).
    void fail(const std::string& entryName, std::uint32_t result);
    std::vector<SetCall> setCalls() const;
    std::vector<I2cCall> i2cCalls() const;
    void clearCalls();
    // How many ctlInit calls handed out a handle, and how many handles are open.
    int initCalls() const;
    int openHandles() const;
    // The output's current 1D table (planar) and matrix, as the last set left them.
    std::vector<double> current1dLut(const std::string& monitorId) const;
    ctl::MatrixConfig currentMatrix(const std::string& monitorId) const;

    // The API, as the exported functions call it.
    std::uint32_t init(ctl::InitArgs* args, void** apiHandle);
    std::uint32_t close(void* apiHandle);
    std::uint32_t enumerateDevices(void* apiHandle, std::uint32_t* count, void** devices);
    std::uint32_t enumerateDisplayOutputs(void* device, std::uint32_t* count, void** outputs);
    std::uint32_t displayProperties(void* output, ctl::DisplayProperties* properties);
    std::uint32_t panelDescriptorAccess(void* output, ctl::PanelDescriptorAccess* access);
    std::uint32_t i2cAccess(void* output, ctl::I2cAccess* access);
    std::uint32_t pixelTransformationGetConfig(void* output, ctl::PipeGetConfig* query);
    std::uint32_t pixelTransformationSetConfig(void* output, ctl::PipeSetConfig* set);

private:
    // An output and its pipeline state; its address is the library's output handle.
    struct OutputState {
        Output description;
        std::vector<double> oneD;  // planar, samplesPerChannel x 3
        ctl::MatrixConfig matrix{};
        std::vector<double> threeD;
    };
    struct DeviceState {
        std::vector<std::unique_ptr<OutputState>> outputs;
    };

    // Under the lock: a configured failure of the entry point, or kSuccess.
    std::uint32_t injected(const std::string& entryName) const;
    bool handleOpen(void* apiHandle) const;
    DeviceState* deviceOf(void* handle) const;
    OutputState* outputOf(void* handle) const;
    std::vector<ctl::BlockConfig> capabilityBlocks(const Output& output) const;

    Machine& machine_;
    bool installed_ = false;
    std::set<std::string> omitted_;
    std::vector<std::unique_ptr<DeviceState>> devices_;

    mutable std::mutex mutex_;
    std::map<std::string, std::uint32_t> failures_;
    // The open API handle (one at a time, as one process holds it), and its token.
    int openHandles_ = 0;
    int initCalls_ = 0;
    std::uint8_t apiToken_ = 0;
    std::vector<SetCall> setCalls_;
    std::vector<I2cCall> i2cCalls_;
};

// Registers "ControlLib32.dll" with the machine's library table (once per process).
void provideControlLibrary();

} // namespace sim
