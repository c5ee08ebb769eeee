#pragma once
// The drivers by name: one object per known name, kept until the process ends; every other
// name gives the generic driver. Names carry the DDC mode's suffix ("_noddcci", "_ddcci").
#include <string>

class CDriver;

namespace DriverFactory {

// The driver for `name`, created on first use.
CDriver* Get(const std::string& name);
// Whether the factory knows `name` as a vendor driver's.
bool IsVendorName(const std::string& name);

// Lets a test put its own driver under a name (null takes it away again); the factory does
// not own it.
void SetDriverFor(const std::string& name, CDriver* driver);
void ClearDriversSet();

} // namespace DriverFactory
