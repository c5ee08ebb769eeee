#pragma once
// A global hotkey as the display-mode hotkeys keep it.
#include <SaveAnswer.h>

#include <string>

namespace VMK {

struct HotkeySetting {
    // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN bits of RegisterHotKey.
    int modifiers = 0;
    int virtualKey = 0;
    // The last registration succeeded.
    bool registered = false;
    // The text shown for the combination, at most 99 characters.
    std::wstring name;
    // What became of the combination's settings when it was last registered: written, or
    // refused with the system's reason (then the combination is lost when the program ends).
    SaveAnswer stored;
};

} // namespace VMK
