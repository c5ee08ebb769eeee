/*
 * Maps driver names to CDriver objects. A name a test has bound through SetDriverFor comes first.
 * Next comes a fixed table of twelve vendor names, each backed by one object created on first use
 * and kept for the rest of the process. Every other name shares a single generic GDI driver.
 * Vendor objects come from an exact string match in makeVendorDriver, which falls back to
 * CUnavailableVendorDriver for an unmatched name. Overrides are never owned and are dropped one at
 * a time or all at once through ClearDriversSet.
 */
#include "DriverFactory.h"

#include "DisplayKey.h"
#include "GdiDriver.h"
#include "UnavailableVendorDriver.h"
#include "vendors/AMDDDCDriver.h"
#include "vendors/AMDDriver.h"
#include "vendors/AMDNODDCDriver.h"
#include "vendors/IntelControlDDCDriver.h"
#include "vendors/IntelControlDriver.h"
#include "vendors/IntelControlNODDCDriver.h"
#include "vendors/IntelDDCDriver.h"
#include "vendors/IntelDriver.h"
#include "vendors/IntelNODDCDriver.h"
#include "vendors/NVDDCDriver.h"
#include "vendors/NVDriver.h"
#include "vendors/NVNODDCDriver.h"

#include <map>
#include <memory>

namespace {

// The vendor names the factory knows, with the family of their displays.
const std::map<std::string, int>& vendorNames()
{
    // Built once, on the first call. Each base name also appears with the "_noddcci" and "_ddcci"
    // suffixes that modeSuffix in DriverSelection.cpp appends. The int is the family constant
    // handed to makeVendorDriver.
    static const std::map<std::string, int> names = {
        {"intel", kDriverIntelCui},
        {"intel_noddcci", kDriverIntelCui},
        {"intel_ddcci", kDriverIntelCui},
        {"intelControl", kDriverIntelControlLibrary},
        {"intelControl_noddcci", kDriverIntelControlLibrary},
        {"intelControl_ddcci", kDriverIntelControlLibrary},
        {"nvidia", kDriverNvidia},
        {"nvidia_noddcci", kDriverNvidia},
        {"nvidia_ddcci", kDriverNvidia},
        {"amd", kDriverAmd},
        {"amd_noddcci", kDriverAmd},
        {"amd_ddcci", kDriverAmd},
    };
    return names;
}

// The driver object of a vendor name: the family's own where it is built, otherwise one that
// never loads, so that the selection falls through.
std::unique_ptr<CDriver> makeVendorDriver(const std::string& name, int driverType)
{
    // The comparisons are exact and case-sensitive. A name such as "Intel" or "intel_DDCCI" is
    // also missing from vendorNames, so Get gives it the generic driver instead.
    if (name == "intel")
        return std::make_unique<CIntelDriver>();
    if (name == "intel_ddcci")
        return std::make_unique<CIntelDDCDriver>();
    if (name == "intel_noddcci")
        return std::make_unique<CIntelNODDCDriver>();
    if (name == "nvidia")
        return std::make_unique<CNVDriver>();
    if (name == "nvidia_ddcci")
        return std::make_unique<CNVDDCDriver>();
    if (name == "nvidia_noddcci")
        return std::make_unique<CNVNODDCDriver>();
    if (name == "amd")
        return std::make_unique<CAMDDriver>();
    if (name == "amd_ddcci")
        return std::make_unique<CAMDDDCDriver>();
    if (name == "amd_noddcci")
        return std::make_unique<CAMDNODDCDriver>();
    if (name == "intelControl")
        return std::make_unique<CIntelControlDriver>();
    if (name == "intelControl_ddcci")
        return std::make_unique<CIntelControlDDCDriver>();
    if (name == "intelControl_noddcci")
        return std::make_unique<CIntelControlNODDCDriver>();
    // The family type is passed on so that the object still carries the family the name belongs
    // to.
    return std::make_unique<CUnavailableVendorDriver>(name, driverType);
}

// Holds the pointers a test has bound by name. Get consults it before anything else, and it never
// deletes what it holds.
std::map<std::string, CDriver*>& driversSet()
{
    static std::map<std::string, CDriver*> drivers;
    return drivers;
}

} // namespace

namespace DriverFactory {

bool IsVendorName(const std::string& name)
{
    return vendorNames().count(name) != 0;
}

CDriver* Get(const std::string& name)
{
    // An override wins even for a name the factory does not know, so a test can replace the
    // generic driver under any name.
    const auto set = driversSet().find(name);
    if (set != driversSet().end())
        return set->second;
    // Kept to the very end of the process: their locks must not outlive the system's handles.
    static auto& vendors = *new std::map<std::string, std::unique_ptr<CDriver>>;
    // Any name outside the vendor table gets the one generic driver. That driver is created on the
    // first such call and never deleted.
    const auto vendor = vendorNames().find(name);
    if (vendor == vendorNames().end()) {
        static CGDIDriver* generic = new CGDIDriver;
        return generic;
    }
    // operator[] inserts an empty pointer on the first lookup, and the next line fills it. Later
    // calls for the same name therefore return the same object.
    auto& driver = vendors[name];
    if (!driver)
        driver = makeVendorDriver(name, vendor->second);
    return driver.get();
}

void SetDriverFor(const std::string& name, CDriver* driver)
{
    // A null driver removes the override, so Get goes back to the vendor table or the generic
    // driver for that name.
    if (driver)
        driversSet()[name] = driver;
    else
        driversSet().erase(name);
}

void ClearDriversSet()
{
    // Only the bindings are dropped. The drivers belong to the caller and are not deleted.
    driversSet().clear();
}

} // namespace DriverFactory
