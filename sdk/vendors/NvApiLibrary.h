#pragma once
// NVIDIA's interface library as the program links it: every NVAPI function resolved by its
// interface id through nvapi_QueryInterface of the display driver's nvapi.dll, on first use.
// A machine without nvapi.dll answers kLibraryNotFound, a function the library does not hand out
// kNoImplementation, so a caller never reaches a missing function.
//
// One per process, as the interface library is; its calls may come from any thread.
#include "NvApiTypes.h"

#include <windows.h>

#include <map>
#include <mutex>

class CNvApiLibrary {
public:
    static CNvApiLibrary& Instance();

    NvApi::Status Initialize();
    NvApi::Status Unload();
    // NVAPI's text for a status, into a buffer of kShortStringSize characters.
    NvApi::Status GetErrorMessage(NvApi::Status status, char* text);
    NvApi::Status EnumPhysicalGPUs(NvApi::PhysicalGpuHandle* handles, std::uint32_t* count);
    NvApi::Status GetEdid(NvApi::PhysicalGpuHandle gpu, std::uint32_t outputMask, NvApi::EdidV3* edid);
    // `record` is an I2cInfoV1 or an I2cInfoV3, told apart by its version word.
    NvApi::Status I2cWrite(NvApi::PhysicalGpuHandle gpu, void* record);
    NvApi::Status I2cRead(NvApi::PhysicalGpuHandle gpu, void* record);
    NvApi::Status GetDisplayConfig(std::uint32_t* pathCount, NvApi::PathInfoV2* paths);
    NvApi::Status GetDisplayIdFromGpuAndOutputId(NvApi::PhysicalGpuHandle gpu, std::uint32_t outputMask,
                                                 std::uint32_t* displayId);
    // `record` is the colour-control record (version 2) of the display.
    NvApi::Status GetColorControl(std::uint32_t displayId, void* record);
    NvApi::Status SetColorControl(std::uint32_t displayId, void* record);

private:
    CNvApiLibrary() = default;

    // The function of `id`, or null; `*status` says why when null.
    void* resolve(NvApi::FunctionId id, NvApi::Status* status);
    template <class Function, class... Arguments>
    NvApi::Status call(NvApi::FunctionId id, Arguments... arguments);

    std::mutex m_mutex;
    HMODULE m_module = nullptr;
    using QueryInterfaceFunction = void*(__cdecl*)(std::uint32_t);
    QueryInterfaceFunction m_queryInterface = nullptr;
    std::map<NvApi::FunctionId, void*> m_functions;
};
