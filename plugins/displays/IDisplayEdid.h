#pragma once
// The displays plug-in's stateless EDID decoders, as other plug-ins reach them.
#include <windows.h>

#include <string>

namespace VMK {

class IDisplayEdid {
public:
    virtual ~IDisplayEdid() = default;

    // Each takes a 128-byte EDID base block and answers true; false (with an empty text) only
    // for a null pointer.
    virtual bool getSerial(const BYTE* edid, std::wstring& serial) const = 0;
    virtual bool getMonitorName(const BYTE* edid, std::wstring& name) const = 0;
    virtual bool getModelId(const BYTE* edid, std::wstring& modelId) const = 0;
};

} // namespace VMK
