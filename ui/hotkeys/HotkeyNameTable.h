#pragma once
// The brand features' hotkeys by the names the page knows them by. The table is fixed: page text
// only ever looks names up, so a misspelt name can never add a row (and with it a sixth hotkey
// that would be saved under another's id).
#include <map>
#include <optional>
#include <string>

namespace VMK {

class HotkeyNameTable {
public:
    // Name to hotkey id, in name order (the order the page lists them in).
    static const std::map<std::wstring, int>& rows();
    // The hotkey id of the name; nullopt for a name not in the table.
    static std::optional<int> find(const std::wstring& name);
    // The feature number of the displays plug-in's feature switches and cycle lists for a hotkey
    // id of the table; nullopt for any other id.
    static std::optional<int> featureOf(int hotkeyId);
};

} // namespace VMK
