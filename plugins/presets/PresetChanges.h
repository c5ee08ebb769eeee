#pragma once
// A monitor's presets as the keeper of the changes that wait for its preset file notes and makes
// them: a preset is the record under "preset:" and its name (its "preset" element of the preset
// file), the default preset the record under "default" (its "default_preset" element). A preset
// deleted is its key removed; the default cleared is "default" removed.
#include "DisplayPresets.h"

#include <IChangeTarget.h>
#include <WaitingChanges.h>

#include <pugixml.hpp>

#include <cstddef>
#include <string>

namespace VMK {

// Notes the preset as `presets` hold it now: put with its pairs, or removed when they lack it.
// "Factory Default" is no change: no file holds it.
void notePresetChange(WaitingChanges& changes, const DisplayPresets& presets, const std::wstring& name);
// Notes the default preset as `presets` name it: put, or removed when they name none.
void noteDefaultChange(WaitingChanges& changes, const DisplayPresets& presets);
// Notes each preset, and the default, that `after` holds otherwise than `before`.
void noteDifferences(WaitingChanges& changes, const DisplayPresets& before, const DisplayPresets& after);

// The changes made on one monitor's set. A default put before the preset it names (a later
// change of that preset moved it ahead) is taken once the preset comes.
class PresetChangeTarget : public IChangeTarget {
public:
    explicit PresetChangeTarget(DisplayPresets& presets) : m_presets(presets) {}

    void put(const std::wstring& key, const pugi::xml_node& record) override;
    void remove(const std::wstring& key) override;
    void clear() override;

    // Presets the set had no room for.
    size_t unplaced() const noexcept { return m_unplaced; }

private:
    DisplayPresets& m_presets;
    std::wstring m_defaultToCome; // a default whose preset the set did not hold yet
    size_t m_unplaced = 0;
};

// A side file the previous version kept beside a preset file: the whole set in the preset file's
// own form, top-level "preset" elements and a "default_preset", each put again (a preset as it
// reads, the default when it names one). False, and nothing made, for any other document.
bool takeOlderPresetSideFile(const pugi::xml_document& side, IChangeTarget& into);

} // namespace VMK
