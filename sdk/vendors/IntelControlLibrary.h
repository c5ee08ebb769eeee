#pragma once
// The Intel Graphics Control Library as the program links it: "ControlLib32.dll" of the display
// driver, loaded at run time, every entry point resolved by name at the time of its call. A
// missing module or entry point answers kNotInitialized, so a caller never reaches a missing
// function.
//
// One module and one API handle per process, shared by every driver object of the family.
// Each object that enumerates holds one reference; the module is freed and the API handle
// closed only when the last reference goes, so no object is left with handles into an
// unloaded library.
#include "IntelControlTypes.h"

#include <windows.h>

#include <cstdint>
#include <mutex>
#include <type_traits>

namespace IntelControl {

// The module's exports are called with handles and records as untyped pointers and lists of
// handles as pointers to untyped pointers, counts as they are: one function type per shape of
// arguments, whatever record a call carries, so every call is made through the type of the
// function it reaches.
template <class T>
auto Untyped(T value)
{
    if constexpr (!std::is_pointer_v<T> || std::is_same_v<T, std::uint32_t*>)
        return value;
    else if constexpr (std::is_pointer_v<std::remove_pointer_t<T>>)
        return reinterpret_cast<void**>(value);
    else
        return static_cast<void*>(value);
}

} // namespace IntelControl

class CIntelControlLibrary {
public:
    static CIntelControlLibrary& Instance();

    // Takes a reference: loads the module and runs ctlInit when no API handle is open. The
    // library's "already initialised" answer counts as success. A module that cannot be loaded
    // gives kUninitialized; a freshly loaded module without ctlInit leaves the API handle null
    // and succeeds (the calls that need the handle then fail). No reference is held on failure.
    IntelControl::Result Acquire();
    // Drops a reference; the last one closes the API handle and frees the module.
    void Release();

    IntelControl::ApiHandle Handle();
    int References();
    // The version the library said it supports at the last ctlInit.
    std::uint32_t SupportedVersion();

    // Calls the entry point `name` with the arguments; kNotInitialized when the module is not
    // loaded or lacks it. The caller holds a reference for the call.
    template <class... Arguments>
    IntelControl::Result Call(const char* name, Arguments... arguments)
    {
        using Function = IntelControl::Result(__cdecl*)(decltype(IntelControl::Untyped(arguments))...);
        const auto function = reinterpret_cast<Function>(resolve(name));
        return function ? function(IntelControl::Untyped(arguments)...) : IntelControl::kNotInitialized;
    }

private:
    CIntelControlLibrary() = default;
    void* resolve(const char* name);

    std::mutex m_mutex;
    HMODULE m_module = nullptr;
    IntelControl::ApiHandle m_api = nullptr;
    IntelControl::InitArgs m_initArgs{};
    int m_references = 0;
};
