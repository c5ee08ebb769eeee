/*
 * Resolves NVAPI entry points lazily and calls them. Each public wrapper hands `call` its function
 * type, its interface id and its arguments. `call` asks `resolve` for the entry point and returns
 * resolve's status when there is none, or otherwise casts the pointer and invokes it. `resolve`
 * loads nvapi.dll and its query function under the mutex and caches every id's answer in
 * `m_functions`. `Instance` hands out one object that is never destroyed.
 */
#include "NvApiLibrary.h"

#include <cstdio>

namespace {

using NvApi::Status;

using InitializeFunction = Status(__cdecl*)();
using GetErrorMessageFunction = Status(__cdecl*)(Status, char*);
// The library's functions take their handles and records as untyped pointers.
using EnumPhysicalGPUsFunction = Status(__cdecl*)(void**, std::uint32_t*);
using GetEdidFunction = Status(__cdecl*)(void*, std::uint32_t, void*);
using I2cFunction = Status(__cdecl*)(void*, void*);
using GetDisplayConfigFunction = Status(__cdecl*)(std::uint32_t*, void*);
using DisplayIdFunction = Status(__cdecl*)(void*, std::uint32_t, std::uint32_t*);
using ColorControlFunction = Status(__cdecl*)(std::uint32_t, void*);

} // namespace

CNvApiLibrary& CNvApiLibrary::Instance()
{
    // Kept to the end of the process: drivers unload NVAPI from their own destructors.
    static CNvApiLibrary* library = new CNvApiLibrary;
    return *library;
}

// While `m_module` is null, every call tries the load again. Once the module is loaded, a missing
// `nvapi_QueryInterface` is not looked up again, so each later call answers kLibraryNotFound.
void* CNvApiLibrary::resolve(NvApi::FunctionId id, Status* status)
{
    std::lock_guard lock(m_mutex);
    if (!m_module) {
        m_module = LoadLibraryW(L"nvapi.dll");
        if (m_module)
            m_queryInterface = reinterpret_cast<QueryInterfaceFunction>(
                reinterpret_cast<void*>(GetProcAddress(m_module, "nvapi_QueryInterface")));
    }
    if (!m_module || !m_queryInterface) {
        *status = NvApi::kLibraryNotFound;
        return nullptr;
    }
    auto found = m_functions.find(id);
    // A null answer is cached like any other, so an id the library lacks answers kNoImplementation
    // on every later call without querying again.
    if (found == m_functions.end())
        found = m_functions.emplace(id, m_queryInterface(static_cast<std::uint32_t>(id))).first;
    if (!found->second)
        *status = NvApi::kNoImplementation;
    return found->second;
}

template <class Function, class... Arguments>
Status CNvApiLibrary::call(NvApi::FunctionId id, Arguments... arguments)
{
    // `resolve` writes the status only when it returns null, so this kOk is never what a
    // successful call returns.
    Status status = NvApi::kOk;
    void* function = resolve(id, &status);
    if (!function)
        return status;
    // The arguments go through by value, so `Function` must match the entry point's real signature
    // exactly.
    return reinterpret_cast<Function>(function)(arguments...);
}

Status CNvApiLibrary::Initialize()
{
    return call<InitializeFunction>(NvApi::FunctionId::Initialize);
}

Status CNvApiLibrary::Unload()
{
    // Unload takes no arguments and returns a status, the same shape as Initialize, so it reuses
    // that function type.
    return call<InitializeFunction>(NvApi::FunctionId::Unload);
}

Status CNvApiLibrary::GetErrorMessage(Status status, char* text)
{
    // On any failure, including a missing library, `text` is overwritten with a fallback of at
    // most kShortStringSize bytes, terminator included. The failure is still returned, so with
    // nvapi.dll absent and status -2 the result is kLibraryNotFound and the text reads "NVAPI
    // status -2".
    const Status result = call<GetErrorMessageFunction>(NvApi::FunctionId::GetErrorMessage, status, text);
    // The logs still say which status it was when the library cannot word it.
    if (result != NvApi::kOk && text)
        std::snprintf(text, NvApi::kShortStringSize, "NVAPI status %d", static_cast<int>(status));
    return result;
}

Status CNvApiLibrary::EnumPhysicalGPUs(NvApi::PhysicalGpuHandle* handles, std::uint32_t* count)
{
    if (!handles || !count)
        return NvApi::kInvalidArgument;
    // The library fills this zeroed local array, and at most min(*count, kMaxPhysicalGpus) handles
    // are copied out. If *count comes back as 3, then handles[0..2] are set. `*count` keeps
    // whatever value the library wrote.
    void* raw[NvApi::kMaxPhysicalGpus] = {};
    const Status status = call<EnumPhysicalGPUsFunction>(NvApi::FunctionId::EnumPhysicalGPUs, raw, count);
    if (status == NvApi::kOk)
        for (std::uint32_t g = 0; g < *count && g < NvApi::kMaxPhysicalGpus; ++g)
            handles[g] = static_cast<NvApi::PhysicalGpuHandle>(raw[g]);
    return status;
}

Status CNvApiLibrary::GetEdid(NvApi::PhysicalGpuHandle gpu, std::uint32_t outputMask, NvApi::EdidV3* edid)
{
    // The typed handle and record are passed as the untyped pointers the function types declare.
    return call<GetEdidFunction>(NvApi::FunctionId::GPU_GetEDID, static_cast<void*>(gpu), outputMask,
                                 static_cast<void*>(edid));
}

Status CNvApiLibrary::I2cWrite(NvApi::PhysicalGpuHandle gpu, void* record)
{
    return call<I2cFunction>(NvApi::FunctionId::I2CWrite, static_cast<void*>(gpu), record);
}

Status CNvApiLibrary::I2cRead(NvApi::PhysicalGpuHandle gpu, void* record)
{
    return call<I2cFunction>(NvApi::FunctionId::I2CRead, static_cast<void*>(gpu), record);
}

Status CNvApiLibrary::GetDisplayConfig(std::uint32_t* pathCount, NvApi::PathInfoV2* paths)
{
    return call<GetDisplayConfigFunction>(NvApi::FunctionId::DISP_GetDisplayConfig, pathCount,
                                          static_cast<void*>(paths));
}

Status CNvApiLibrary::GetDisplayIdFromGpuAndOutputId(NvApi::PhysicalGpuHandle gpu, std::uint32_t outputMask,
                                                     std::uint32_t* displayId)
{
    return call<DisplayIdFunction>(NvApi::FunctionId::SYS_GetDisplayIdFromGpuAndOutputId, static_cast<void*>(gpu),
                                   outputMask, displayId);
}

Status CNvApiLibrary::GetColorControl(std::uint32_t displayId, void* record)
{
    return call<ColorControlFunction>(NvApi::FunctionId::DISP_GetColorControl, displayId, record);
}

Status CNvApiLibrary::SetColorControl(std::uint32_t displayId, void* record)
{
    return call<ColorControlFunction>(NvApi::FunctionId::DISP_SetColorControl, displayId, record);
}
