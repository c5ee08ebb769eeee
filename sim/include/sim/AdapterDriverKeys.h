#pragma once
// The driver keys of the machine's display adapters in its registry
// (HKLM\SYSTEM\CurrentControlSet\Control\Class\{4d36e968-...}\0000, one per adapter, in
// adapter order), holding the adapter's driver values from the description, as the drivers'
// installation left them. A value named "Settings\InstalledDisplayDrivers" goes to the
// sub-key "Settings". Values already in the registry are left as they are.
#include "sim/Machine.h"

#include <string>

namespace sim {

class AdapterDriverKeys : public Component {
public:
    // The class key below HKEY_LOCAL_MACHINE.
    static constexpr const wchar_t* kClassKey =
        L"SYSTEM\\CurrentControlSet\\Control\\Class\\{4d36e968-e325-11ce-bfc1-08002be10318}";

    // Writes the keys that are missing.
    explicit AdapterDriverKeys(Machine& machine);

    // "SYSTEM\...\{4d36e968-...}\0001" for the adapter at that place.
    static std::wstring keyPath(size_t adapterIndex);
};

} // namespace sim
