#pragma once
// One hotkey as the editor holds it while the user presses keys for it.
#include <windows.h>

#include <string>

namespace VMK {

struct HotkeyEditEntry {
    // The longest name kept, as the displays plug-in keeps its hotkey names.
    static constexpr size_t kLongestName = 99;

    int modifiers = 0;      // MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4
    int virtualKey = 0;     // 0: no key yet
    BYTE valid = 0;         // 1: a combination the save can register
    BYTE finished = 0;      // 1: the user let go of a complete combination
    std::wstring name;      // the hotkey's name in the name table
    int firstModifier = 0;  // one modifier bit each, in the order pressed; 0 when empty
    int secondModifier = 0;

    bool operator==(const HotkeyEditEntry&) const = default;
};

} // namespace VMK
