#pragma once
// The HDR probe: asks DXGI whether the output of a display source shows HDR (the BT.2020
// colour space with the SMPTE ST 2084 curve). dxgi.dll is loaded when the probe is made and
// stays loaded; without it, or without CreateDXGIFactory2 (before Windows 8.1), every answer
// is false.
#include <windows.h>

#include <string>

namespace VMK {

class DXGI_API {
public:
    DXGI_API();
    virtual ~DXGI_API() = default;
    DXGI_API(const DXGI_API&) = delete;
    DXGI_API& operator=(const DXGI_API&) = delete;

    // `adapterName` is a source's device name ("\\.\DISPLAY1"), compared ignoring case with the
    // outputs' names. False when no hardware adapter has such an output or a DXGI call fails.
    virtual bool isHdr(const std::wstring& adapterName);

private:
    // dxgi.dll; never freed. Null when the system has none.
    HMODULE m_module = nullptr;
};

} // namespace VMK
