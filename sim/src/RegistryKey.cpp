/*
 * Keeps one registry key's subkeys and values and finds both by name without regard to case.
 * Subkeys live in a map keyed by the folded name, while values sit in a vector searched in order,
 * so values stay in the order they were first set. Both keep the spelling a name was first given:
 * a later write under another case reuses the entry.
 */
#include "sim/RegistryKey.h"

#include "sim/Text.h"

#include <algorithm>

namespace sim {

RegistryKey* RegistryKey::child(std::wstring_view name)
{
    const auto found = subkeys.find(foldCase(name));
    return found == subkeys.end() ? nullptr : &found->second;
}

const RegistryKey* RegistryKey::child(std::wstring_view name) const
{
    const auto found = subkeys.find(foldCase(name));
    return found == subkeys.end() ? nullptr : &found->second;
}

RegistryKey& RegistryKey::childOrNew(std::wstring_view name, uint64_t id, uint64_t time, bool* created)
{
    // An existing child keeps its name, id and time, since id and time only seed a new one;
    // `created`, when given, tells the caller which of the two happened.
    auto [slot, inserted] = subkeys.try_emplace(foldCase(name));
    if (inserted) {
        slot->second.name = std::wstring(name);
        slot->second.id = id;
        slot->second.lastWriteTime = time;
    }
    if (created)
        *created = inserted;
    return slot->second;
}

bool RegistryKey::removeChild(std::wstring_view name)
{
    return subkeys.erase(foldCase(name)) > 0;
}

RegistryValue* RegistryKey::value(std::wstring_view name)
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const RegistryValue& value) { return equalsNoCase(value.name, name); });
    return found == values.end() ? nullptr : &*found;
}

const RegistryValue* RegistryKey::value(std::wstring_view name) const
{
    // Reuses the non-const search, which only looks and changes nothing.
    return const_cast<RegistryKey*>(this)->value(name);
}

void RegistryKey::setValue(std::wstring_view name, uint32_t type, std::vector<uint8_t> data)
{
    // Replacing keeps the value's place in the vector and its first spelling.
    if (RegistryValue* existing = value(name)) {
        existing->type = type;
        existing->data = std::move(data);
        return;
    }
    values.push_back(RegistryValue{std::wstring(name), type, std::move(data)});
}

bool RegistryKey::removeValue(std::wstring_view name)
{
    const auto found = std::find_if(values.begin(), values.end(),
                                    [&](const RegistryValue& value) { return equalsNoCase(value.name, name); });
    if (found == values.end())
        return false;
    values.erase(found);
    return true;
}

} // namespace sim
