/*
 * Turns DisplayPresets state into keyed XML records in WaitingChanges, and applies such records
 * back to a set. The note functions read a set and either put a record under "preset:<name>" or
 * "default", or remove that key. PresetChangeTarget receives records: it holds back a default
 * whose preset has not arrived yet and counts the presets the set refused. takeOlderPresetSideFile
 * replays a whole side document through any IChangeTarget.
 */
#include "PresetChanges.h"

#include "PresetDocuments.h"

#include <Utf8Text.h>

#include <cstring>
#include <list>
#include <set>

namespace VMK {

namespace {

constexpr const wchar_t* kPresetKeyPrefix = L"preset:";
constexpr const wchar_t* kDefaultKey = L"default";
// This must equal the length of "preset:" (7 characters).
constexpr size_t kPresetKeyPrefixLength = 7;

std::wstring presetKey(const std::wstring& name)
{
    return kPresetKeyPrefix + name;
}

// The preset a key names; false for a key of no preset.
bool presetOfKey(const std::wstring& key, std::wstring& name)
{
    // A key shorter than the prefix fails the compare; a key that is exactly "preset:" would give
    // an empty name, so it is rejected. For example, "preset:Movie" gives "Movie".
    if (key.compare(0, kPresetKeyPrefixLength, kPresetKeyPrefix) != 0 || key.size() == kPresetKeyPrefixLength)
        return false;
    name = key.substr(kPresetKeyPrefixLength);
    return true;
}

bool isElementNamed(const pugi::xml_node& node, const char* name)
{
    return node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
}

} // namespace

void notePresetChange(WaitingChanges& changes, const DisplayPresets& presets, const std::wstring& name)
{
    if (name == DisplayPresets::kFactoryDefault)
        return;
    VcpPairs pairs;
    // When the set no longer has the preset, the waiting change becomes a removal of its key.
    if (!presets.getPairs(name, pairs)) {
        changes.remove(presetKey(name));
        return;
    }
    pugi::xml_document record;
    changes.put(presetKey(name), appendPresetElement(record, name, pairs));
}

void noteDefaultChange(WaitingChanges& changes, const DisplayPresets& presets)
{
    std::wstring name;
    if (!presets.getDefaultPreset(name)) {
        changes.remove(kDefaultKey);
        return;
    }
    pugi::xml_document record;
    pugi::xml_node element = record.append_child("default_preset");
    element.append_attribute("value") = toUtf8(name).c_str();
    changes.put(kDefaultKey, element);
}

void noteDifferences(WaitingChanges& changes, const DisplayPresets& before, const DisplayPresets& after)
{
    std::list<std::wstring> held, kept;
    before.getUserNames(held);
    after.getUserNames(kept);
    // Taking the union of both name lists covers added, deleted and changed presets alike, each
    // only once.
    std::set<std::wstring> names(held.begin(), held.end());
    names.insert(kept.begin(), kept.end());
    for (const std::wstring& name : names) {
        VcpPairs was, is;
        const bool wasThere = before.getPairs(name, was);
        const bool isThere = after.getPairs(name, is);
        // notePresetChange reads `after`, so a preset missing from it is noted as removed.
        if (wasThere != isThere || was != is)
            notePresetChange(changes, after, name);
    }
    std::wstring was, is;
    // The results are ignored: a set with no default leaves the string empty, so "none before,
    // none after" compares equal.
    before.getDefaultPreset(was);
    after.getDefaultPreset(is);
    if (was != is)
        noteDefaultChange(changes, after);
}

void PresetChangeTarget::put(const std::wstring& key, const pugi::xml_node& record)
{
    if (key == kDefaultKey) {
        const std::wstring name = fromUtf8(record.attribute("value").value());
        // A pending default is dropped first, so that only the latest default can wait.
        m_defaultToCome.clear();
        // If the set refuses the name, it is kept; for example, "default"=Movie arriving before
        // "preset:Movie" is applied once that preset is put below.
        if (!m_presets.setDefaultPreset(name))
            m_defaultToCome = name;
        return;
    }
    std::wstring name;
    if (!presetOfKey(key, name))
        return;
    const VcpPairs pairs = readPresetPairs(record);
    // A preset without a pair is no preset: the file's reader drops one too.
    if (pairs.empty())
        return;
    // A refusal here is counted as a preset the set had no room for.
    if (!m_presets.setPairs(name, pairs)) {
        ++m_unplaced;
        return;
    }
    if (name == m_defaultToCome) {
        m_presets.setDefaultPreset(name);
        m_defaultToCome.clear();
    }
}

void PresetChangeTarget::remove(const std::wstring& key)
{
    if (key == kDefaultKey) {
        // An empty name clears the default.
        m_presets.setDefaultPreset(L"");
        m_defaultToCome.clear();
        return;
    }
    std::wstring name;
    if (presetOfKey(key, name))
        m_presets.remove(name);
}

void PresetChangeTarget::clear()
{
    m_presets.reset();
    m_presets.setDefaultPreset(L"");
    m_defaultToCome.clear();
}

bool takeOlderPresetSideFile(const pugi::xml_document& side, IChangeTarget& into)
{
    // Every top-level element is checked before anything is put, so a foreign document changes
    // nothing; comments and other non-element nodes are allowed.
    for (const pugi::xml_node& node : side.children()) {
        if (node.type() == pugi::node_element && !isElementNamed(node, "preset") &&
            !isElementNamed(node, "default_preset"))
            return false;
    }
    for (const pugi::xml_node& preset : side.children("preset")) {
        const std::wstring name = fromUtf8(preset.attribute("name").value());
        if (!name.empty())
            into.put(presetKey(name), preset);
    }
    const pugi::xml_node defaultPreset = side.child("default_preset");
    // The default is put after all the presets, so the preset it names is usually already in
    // place.
    if (defaultPreset && defaultPreset.attribute("value").value()[0] != '\0')
        into.put(kDefaultKey, defaultPreset);
    return true;
}

} // namespace VMK
