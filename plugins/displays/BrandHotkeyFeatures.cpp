/*
 * Holds the fixed table of the five brand hotkey features, indexed as the user interface numbers
 * them, with lookups by index and by hotkey id, and the editor's map from names to ids.
 */
#include "BrandHotkeyFeatures.h"

namespace VMK {

namespace {

constexpr int kCtrlAlt = MOD_CONTROL | MOD_ALT;

// The array position is the feature index, so the entries must stay in user-interface order.
// Hotkey ids skip 1 and 2, so index and id differ after the first entry.
constexpr BrandHotkeyFeature kFeatures[kBrandFeatureCount] = {
    {0, 0xDC, kCtrlAlt, 'C', L"Ctrl + Alt + C",
     {L"HOTKEY_CICLE_COLOR_MODE_MOD", L"HOTKEY_CICLE_COLOR_MODE_VK", L"HOTKEY_CICLE_COLOR_MODE_NAME"},
     L"colorModeHotkey", L"colorModeSwitch"},
    {3, 0xEC, kCtrlAlt, 'P', L"Ctrl + Alt + P",
     {L"HOTKEY_CICLE_CROSSHAIR", L"HOTKEY_CICLE_CROSSHAIR_VK", L"HOTKEY_CICLE_CROSSHAIR_NAME"}, L"crosshairHotkey",
     L"crosshairSwitch"},
    {4, 0xF5, kCtrlAlt, 'D', L"Ctrl + Alt + D",
     {L"HOTKEY_CICLE_SNIPER", L"HOTKEY_CICLE_SNIPER_VK", L"HOTKEY_CICLE_SNIPER_NAME"}, L"sniperHotkey",
     L"sniperSwitch"},
    {5, 0xEF, kCtrlAlt, 'B', L"Ctrl + Alt + B",
     {L"HOTKEY_CICLE_DARKLIFT", L"HOTKEY_CICLE_DARKLIFT_VK", L"HOTKEY_CICLE_DARKLIFT_NAME"}, L"darkliftHotkey",
     L"darkliftSwitch"},
    {6, 0xF7, kCtrlAlt, 'F', L"Ctrl + Alt + F",
     {L"HOTKEY_CICLE_SNIPER_NIGHT_VISION", L"HOTKEY_CICLE_SNIPER_NIGHT_VISION_VK",
      L"HOTKEY_CICLE_SNIPER_NIGHT_VISION_NAME"},
     L"sniperNightVisionHotkey", L"sniperNightVisionSwitch"},
};

// Built during static initialisation, so that the hotkey editor finds it from the start.
const std::map<std::wstring, int> g_hotkeyIdsByName = {
    {L"color_mode_switch", 0}, {L"crosshair_switch", 3},          {L"sniper_switch", 4},
    {L"darklift_switch", 5},   {L"sniper_night_vision_switch", 6},
};

} // namespace

const BrandHotkeyFeature* brandFeatureAt(int index)
{
    return index >= 0 && index < kBrandFeatureCount ? &kFeatures[index] : nullptr;
}

// A linear search over the five entries; for example, hotkey id 5 gives index 3, and id 1 gives
// -1.
int brandFeatureOfHotkey(int hotkeyId)
{
    for (int index = 0; index < kBrandFeatureCount; ++index)
        if (kFeatures[index].hotkeyId == hotkeyId)
            return index;
    return -1;
}

// The map yields hotkey ids, not indices: pass its values through brandFeatureOfHotkey to reach a
// feature.
const std::map<std::wstring, int>& brandHotkeyIdsByName()
{
    return g_hotkeyIdsByName;
}

} // namespace VMK
