#pragma once
// The brand monitor's features that global hotkeys cycle, by the index the user interface uses:
// 0 colour mode, 1 crosshair, 2 sniper, 3 Darklift, 4 sniper night vision. Each has its hotkey
// id, its VCP code, its default combination and the settings that keep its combination, its
// switch and its list of values. The setting names are stored on users' machines as they are.
#include "DisplaySettingManager.h"

#include <map>
#include <string>

namespace VMK {

struct BrandHotkeyFeature {
    int hotkeyId;
    int vcpCode;
    int modifiers;             // of the default combination
    int virtualKey;            // of the default combination
    const wchar_t* defaultName;
    DisplaySettingManager::HotkeyValueNames combination;
    const wchar_t* switchSetting;  // "1" while the hotkey acts
    const wchar_t* listSetting;    // the values it cycles through, joined by ","
};

constexpr int kBrandFeatureCount = 5;

// The feature of an index; null for an index outside 0 to 4.
const BrandHotkeyFeature* brandFeatureAt(int index);
// The feature index of a hotkey id; -1 for another id.
int brandFeatureOfHotkey(int hotkeyId);
// The user interface's names of the hotkeys ("color_mode_switch", ...) and their hotkey ids,
// for the hotkey editor.
const std::map<std::wstring, int>& brandHotkeyIdsByName();

} // namespace VMK
