#pragma once
// The SDK display wrappers of the driver families and the factory that chooses one by the SDK
// display's driver type. The families behave alike; the class records which one a display
// belongs to.
#include "DTDisplay.h"

#include <memory>

namespace VMK {

class NVidiaDisplay : public DTDisplay {
public:
    using DTDisplay::DTDisplay;
    const char* familyName() const noexcept override { return "nvidia"; }
};

class AMDDisplay : public DTDisplay {
public:
    using DTDisplay::DTDisplay;
    const char* familyName() const noexcept override { return "amd"; }
};

class IntelControlDisplay : public DTDisplay {
public:
    using DTDisplay::DTDisplay;
    const char* familyName() const noexcept override { return "intelControl"; }
};

class GdiDisplay : public DTDisplay {
public:
    using DTDisplay::DTDisplay;
    const char* familyName() const noexcept override { return "gpu"; }
};

class IntelDisplay : public DTDisplay {
public:
    using DTDisplay::DTDisplay;
    const char* familyName() const noexcept override { return "intel"; }
};

// The wrapper of the SDK display's driver family; null for a null display or a family without
// one (the USB-to-I2C bridge).
std::shared_ptr<DTDisplay> makeDTDisplay(VMKSDK::IDisplay* display);

} // namespace VMK
