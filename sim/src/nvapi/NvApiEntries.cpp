// The exports of the simulated nvapi.dll: nvapi_QueryInterface and the API functions it hands
// out, each a thin call into the current machine's library. Their parameters are plain
// integers and untyped pointers, so that the caller's own declarations of the records (as
// NVIDIA's documentation gives them) call them through exactly their types.
#include "sim/Modules.h"
#include "sim/nvapi/NvApiLibrary.h"

#include <cstdio>
#include <mutex>

namespace sim {
namespace {

using namespace nvapi;

NvApiLibrary& nvApiLibrary()
{
    return Machine::current().component<NvApiLibrary>();
}

Status Initialize()
{
    return nvApiLibrary().initialize();
}

Status Unload()
{
    return nvApiLibrary().unload();
}

// The text buffer is the API's short string of 64 characters.
Status GetErrorMessage(Status status, char* text)
{
    if (!text)
        return kInvalidArgument;
    const char* name = "NVAPI_ERROR";
    switch (status) {
    case kOk: name = "NVAPI_OK"; break;
    case kNoImplementation: name = "NVAPI_NO_IMPLEMENTATION"; break;
    case kApiNotInitialized: name = "NVAPI_API_NOT_INITIALIZED"; break;
    case kInvalidArgument: name = "NVAPI_INVALID_ARGUMENT"; break;
    case kNvidiaDeviceNotFound: name = "NVAPI_NVIDIA_DEVICE_NOT_FOUND"; break;
    case kInvalidHandle: name = "NVAPI_INVALID_HANDLE"; break;
    case kIncompatibleStructVersion: name = "NVAPI_INCOMPATIBLE_STRUCT_VERSION"; break;
    case kNotSupported: name = "NVAPI_NOT_SUPPORTED"; break;
    default: break;
    }
    std::snprintf(text, 64, "%s", name);
    return kOk;
}

Status EnumPhysicalGPUs(void** handles, std::uint32_t* count)
{
    return nvApiLibrary().enumPhysicalGpus(handles, count);
}

Status GetEDID(void* gpu, std::uint32_t outputMask, void* edid)
{
    return nvApiLibrary().getEdid(gpu, outputMask, static_cast<EdidV3*>(edid));
}

Status I2CWrite(void* gpu, void* record)
{
    return nvApiLibrary().i2cWrite(gpu, record);
}

Status I2CRead(void* gpu, void* record)
{
    return nvApiLibrary().i2cRead(gpu, record);
}

Status GetDisplayConfig(std::uint32_t* pathCount, void* paths)
{
    return nvApiLibrary().getDisplayConfig(pathCount, static_cast<PathInfoV2*>(paths));
}

Status GetDisplayIdFromGpuAndOutputId(void* gpu, std::uint32_t outputMask, std::uint32_t* displayId)
{
    return nvApiLibrary().displayIdFromGpuAndOutput(gpu, outputMask, displayId);
}

Status GetColorControl(std::uint32_t displayId, void* record)
{
    return nvApiLibrary().getColorControl(displayId, record);
}

Status SetColorControl(std::uint32_t displayId, void* record)
{
    return nvApiLibrary().setColorControl(displayId, record);
}

void* functionFor(Function function)
{
    switch (function) {
    case Function::Initialize: return entryPoint(&Initialize);
    case Function::Unload: return entryPoint(&Unload);
    case Function::GetErrorMessage: return entryPoint(&GetErrorMessage);
    case Function::EnumPhysicalGPUs: return entryPoint(&EnumPhysicalGPUs);
    case Function::GetEdid: return entryPoint(&GetEDID);
    case Function::I2cWrite: return entryPoint(&I2CWrite);
    case Function::I2cRead: return entryPoint(&I2CRead);
    case Function::GetDisplayConfig: return entryPoint(&GetDisplayConfig);
    case Function::GetDisplayIdFromGpuAndOutputId: return entryPoint(&GetDisplayIdFromGpuAndOutputId);
    case Function::GetColorControl: return entryPoint(&GetColorControl);
    case Function::SetColorControl: return entryPoint(&SetColorControl);
    }
    return nullptr;
}

// Null for an id the library does not know or leaves out, as the real one answers.
void* nvapi_QueryInterface(std::uint32_t id)
{
    const auto function = static_cast<Function>(id);
    void* entry = functionFor(function);
    if (!entry || nvApiLibrary().omits(NvApiLibrary::nameOf(function)))
        return nullptr;
    return entry;
}

} // namespace

void provideNvApiLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        Modules::provide(L"nvapi.dll", [](Machine& machine) -> std::optional<EntryPoints> {
            const NvApiLibrary& nvapi = machine.component<NvApiLibrary>();
            if (!nvapi.installed())
                return std::nullopt;
            EntryPoints entries;
            if (!nvapi.omits("nvapi_QueryInterface"))
                entries["nvapi_QueryInterface"] = entryPoint(&nvapi_QueryInterface);
            return entries;
        });
    });
}

} // namespace sim
