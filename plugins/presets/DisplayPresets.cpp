/*
 * Keeps one monitor's presets in a name-ordered map that always holds "Factory Default", since
 * reset puts it back and neither setPairs nor remove touches it. The default name is checked
 * against the map only when it is set.
 */
#include "DisplayPresets.h"

namespace VMK {

DisplayPresets::DisplayPresets()
{
    reset();
}

bool DisplayPresets::getNames(std::list<std::wstring>& names) const
{
    names.clear();
    for (const auto& entry : m_presets)
        names.push_back(entry.first);
    return !names.empty();
}

bool DisplayPresets::getUserNames(std::list<std::wstring>& names) const
{
    names.clear();
    for (const auto& entry : m_presets) {
        if (entry.first != kFactoryDefault)
            names.push_back(entry.first);
    }
    return !names.empty();
}

bool DisplayPresets::getPairs(const std::wstring& name, VcpPairs& pairs) const
{
    const auto found = m_presets.find(name);
    if (found == m_presets.end())
        return false;
    pairs = found->second;
    return true;
}

bool DisplayPresets::hasRoomFor(const std::wstring& name, size_t pairCount) const
{
    // "Factory Default" is kept beside the presets of the monitor's own.
    const size_t own = m_presets.size() - (contains(kFactoryDefault) ? 1 : 0);
    return pairCount <= kMostPairs && (contains(name) || own < kMostPresets);
}

bool DisplayPresets::setPairs(const std::wstring& name, const VcpPairs& pairs)
{
    // Replacing the built-in entry reports success yet keeps its single pair.
    if (name == kFactoryDefault && contains(name))
        return true;
    if (!hasRoomFor(name, pairs.size()))
        return false;
    m_presets[name] = pairs;
    return true;
}

bool DisplayPresets::remove(const std::wstring& name)
{
    // erase gives 0 for an absent name, which is the false result; m_defaultName may go on naming
    // a removed preset.
    return name != kFactoryDefault && m_presets.erase(name) > 0;
}

bool DisplayPresets::setDefaultPreset(const std::wstring& name)
{
    if (!name.empty() && !contains(name))
        return false;
    m_defaultName = name;
    return true;
}

bool DisplayPresets::getDefaultPreset(std::wstring& name) const
{
    name = m_defaultName;
    return !name.empty();
}

int DisplayPresets::count() const
{
    return static_cast<int>(m_presets.size());
}

void DisplayPresets::setLoaded(bool loaded)
{
    m_loaded = loaded;
}

bool DisplayPresets::isLoaded() const
{
    return m_loaded;
}

bool DisplayPresets::contains(const std::wstring& name) const
{
    return m_presets.count(name) > 0;
}

void DisplayPresets::reset()
{
    m_presets.clear();
    // The built-in preset is one pair: value 1 written to the restore-defaults code.
    m_presets[kFactoryDefault] = {{kRestoreDefaultsCode, 1}};
}

} // namespace VMK
