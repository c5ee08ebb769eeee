#pragma once
// The NVIDIA driver library of the machine (nvapi.dll): its GPUs, their outputs and the monitors
// connected to them, described in the <nvapi> section. The library exports nvapi_QueryInterface,
// which hands out the API's functions by their interface ids; their I2C reaches each monitor's
// own bus (the one dxva2 reaches), so a monitor is one truth on every path.
//
// A machine without the section has no nvapi.dll. Tests make calls fail (`fail`), make a
// monitor refuse version-3 I2C records, and read every I2C call the library carried.
//
// Thread-safe: the state is kept under one lock, never held across a bus transaction.
#include "sim/Machine.h"
#include "sim/nvapi/NvApiRecords.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace sim {

class NvApiLibrary : public Component {
public:
    struct Output {
        std::uint32_t number = 0;       // 0 to 31; the output mask is 1 << number
        std::string monitorId;          // the monitor of the <displays> section connected to it
        std::uint32_t displayId = 0;    // the API's display id of this GPU output
        bool refusesI2cV3 = false;      // version-3 I2C records fail (older driver for this port)
    };
    struct Gpu {
        std::vector<Output> outputs;
    };
    // One I2C call as the library saw it.
    struct I2cCall {
        std::uint64_t timeUs = 0;
        bool write = false;
        std::uint32_t recordVersion = 0;  // 1 or 3
        std::uint32_t speed = 0;          // kHz for version 1, the speed setting for version 3
        std::string monitorId;
        std::uint8_t deviceAddress = 0;
        std::vector<std::uint8_t> registerAddress;
        std::vector<std::uint8_t> data;   // written, or read back
        nvapi::Status status = nvapi::kOk;
    };

    // One colour-control record the library was given, with the combined table it pointed to
    // (empty when it pointed to none).
    struct ColorControlSet {
        std::uint32_t displayId = 0;
        nvapi::ColorControlV2 record{};  // its table addresses cleared
        std::vector<float> combinedTable;
        nvapi::Status status = nvapi::kOk;
    };

    // Throws std::runtime_error when the section is malformed.
    explicit NvApiLibrary(Machine& machine);

    // Whether the machine has the library at all, and the names of entry points it lacks
    // ("nvapi_QueryInterface" or an API function name such as "NvAPI_I2CRead").
    bool installed() const noexcept { return installed_; }
    bool omits(const std::string& entryName) const { return omitted_.count(entryName) != 0; }

    // The next `times` calls of `function` (nullopt: every call from now on) answer `status`.
    void fail(nvapi::Function function, nvapi::Status status, std::optional<int> times = 1);
    void refuseI2cV3(const std::string& monitorId, bool refuse);
    std::vector<I2cCall> i2cCalls() const;
    void clearI2cCalls();
    std::vector<ColorControlSet> colorControlSets() const;

    // The API itself, as the exported functions call it.
    nvapi::Status initialize();
    nvapi::Status unload();
    nvapi::Status enumPhysicalGpus(void** handles, std::uint32_t* count);
    nvapi::Status getEdid(void* gpu, std::uint32_t outputMask, nvapi::EdidV3* edid);
    nvapi::Status i2cWrite(void* gpu, void* record);
    nvapi::Status i2cRead(void* gpu, void* record);
    nvapi::Status getDisplayConfig(std::uint32_t* pathCount, nvapi::PathInfoV2* paths);
    nvapi::Status displayIdFromGpuAndOutput(void* gpu, std::uint32_t outputMask, std::uint32_t* displayId);
    // The display's current colour control (without table addresses), and a new one: a record
    // without a combined table of both tables' size is refused.
    nvapi::Status getColorControl(std::uint32_t displayId, void* record);
    nvapi::Status setColorControl(std::uint32_t displayId, void* record);

    // The API name of a function, as `omit` names it.
    static const char* nameOf(nvapi::Function function);

private:
    struct Failure {
        nvapi::Status status;
        std::optional<int> remaining;
    };
    // A plain I2C request taken from either record version.
    struct I2cRequest {
        std::uint32_t version;
        std::uint32_t displayMask;
        std::uint8_t deviceAddress;
        std::uint8_t* registerAddress;
        std::uint32_t registerAddressSize;
        std::uint8_t* data;
        std::uint32_t dataSize;
        std::uint32_t speed;
    };

    // The status a configured failure gives this call, if any (under the lock).
    std::optional<nvapi::Status> injected(nvapi::Function function);
    // The GPU of a handle the library gave out, or null.
    const Gpu* gpuOf(void* handle) const;
    const Output* outputOf(const Gpu& gpu, std::uint32_t mask) const;
    bool knowsDisplayId(std::uint32_t displayId) const;
    // Why a colour-control call on this display with this record is refused, or kOk (under the lock).
    nvapi::Status colorControlRefusal(std::uint32_t displayId, const nvapi::ColorControlV2* control) const;
    nvapi::Status i2c(void* gpu, void* record, bool write);
    static std::optional<I2cRequest> requestOf(void* record, nvapi::Status& status);

    Machine& machine_;
    bool installed_ = false;
    std::set<std::string> omitted_;
    // Handles are the addresses of these entries; the vector never grows after construction.
    std::vector<Gpu> gpus_;

    mutable std::mutex mutex_;
    bool initialized_ = false;
    std::set<std::string> refusingV3_;
    std::map<nvapi::Function, Failure> failures_;
    std::vector<I2cCall> calls_;
    std::map<std::uint32_t, nvapi::ColorControlV2> colorControls_;
    std::vector<ColorControlSet> colorControlSets_;
};

// Registers nvapi.dll with the machine's library table (once per process).
void provideNvApiLibrary();

} // namespace sim
