/*
 * Writes each display adapter's driver values into the registry, creating any missing keys and
 * never overwriting an existing value. The constructor reads the Displays state and, in one
 * Registry::modify pass, walks to the local-machine hive, then to each adapter's instance key
 * under the class key, then to any subkey a value name's path prefix names.
 */
#include "sim/AdapterDriverKeys.h"

#include "RegistryValueData.h"

#include "sim/Displays.h"
#include "sim/Registry.h"
#include "sim/Text.h"

#include <cwchar>

namespace sim {
namespace {

// Walks (creating what is missing) from a key down a backslash-separated path.
RegistryKey& keyAt(Registry& registry, RegistryKey& from, const std::wstring& path, bool& changed)
{
    RegistryKey* key = &from;
    size_t start = 0;
    // The `<=` bound still visits the last segment, so an empty path walks one empty-named child.
    while (start <= path.size()) {
        // With no further backslash, find gives npos and the segment runs to the path's end.
        const size_t end = std::min(path.find(L'\\', start), path.size());
        bool created = false;
        key = &key->childOrNew(path.substr(start, end - start), registry.newKeyId(), registry.now(), &created);
        changed |= created;
        start = end + 1;
    }
    return *key;
}

} // namespace

std::wstring AdapterDriverKeys::keyPath(size_t adapterIndex)
{
    wchar_t instance[8];
    // The index becomes four digits, e.g. 3 gives "0003".
    std::swprintf(instance, 8, L"%04zu", adapterIndex);
    return std::wstring(kClassKey) + L"\\" + instance;
}

AdapterDriverKeys::AdapterDriverKeys(Machine& machine)
{
    const DisplayState state = machine.component<Displays>().state();
    Registry& registry = machine.component<Registry>();
    registry.modify([&](RegistryKey& root) {
        bool changed = false;
        RegistryKey& hive = keyAt(registry, root, std::wstring(Registry::kLocalMachine), changed);
        for (size_t i = 0; i < state.adapters.size(); ++i) {
            RegistryKey& driverKey = keyAt(registry, hive, keyPath(i), changed);
            for (const auto& [name, text] : state.adapters[i].driverValues) {
                // A name such as "Sub\\Mode" puts value "Mode" in subkey "Sub" of the driver key.
                const size_t slash = name.rfind(L'\\');
                RegistryKey& target =
                    slash == std::wstring::npos ? driverKey : keyAt(registry, driverKey, name.substr(0, slash), changed);
                const std::wstring valueName = slash == std::wstring::npos ? name : name.substr(slash + 1);
                // Existing values are kept, so a second run sets nothing and leaves `changed`
                // false.
                if (!target.value(valueName)) {
                    target.setValue(valueName, kRegSz, stringData(text));
                    changed = true;
                }
            }
        }
        // Reports whether any key or value was created.
        return changed;
    });
}

} // namespace sim
