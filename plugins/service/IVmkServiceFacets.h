#pragma once
// The further faces of the companion-service client: WMI brightness, registry writes and
// wide-gamut switching through the service's generic pipe, and the input state.
#include <windows.h>

#include <list>

namespace VMK {

class IVmkWmiBrightnessService {
public:
    virtual ~IVmkWmiBrightnessService() = default;
    virtual bool getFlag(bool& flag) = 0;
    virtual bool getValue(int& value) = 0;
    virtual bool setValue(int value) = 0;
    // The list is cleared, then filled with what the service answered (at most 124 values).
    virtual bool getValueList(std::list<int>& values) = 0;
};

class IVmkRegistryAccess {
public:
    virtual ~IVmkRegistryAccess() = default;
    // The key (300 bytes), value name (100) and data (the record's last 96 bytes) go in fields
    // of their own; one that is missing or longer than its field leaves that field empty rather
    // than cut.
    virtual bool setValue(const wchar_t* key, const wchar_t* name, DWORD ignored, const void* data, DWORD size) = 0;
};

class IVmkInelWideGamutControl {
public:
    virtual ~IVmkInelWideGamutControl() = default;
    virtual bool query() = 0;
    virtual bool enable() = 0;
    virtual bool disable() = 0;
};

class IVmkInput {
public:
    virtual ~IVmkInput() = default;
    virtual bool getState(int& state) = 0;
};

} // namespace VMK
