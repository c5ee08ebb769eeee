#pragma once
// The machine's keyboard layout: US English, as Windows installs it for a 101/102-key keyboard.
// It maps virtual keys to the scan codes the keys send (set 1) and back, and names each key as
// the layout does (the names Windows shows in its hotkey controls). Virtual keys and scan codes
// are the Win32 numbers; an extended key is one sent with the E0 prefix.
#include "sim/Machine.h"

#include <cstdint>
#include <optional>
#include <string>

namespace sim {

class Keyboard : public Component {
public:
    explicit Keyboard(Machine&) {}

    // The scan code a virtual key sends, without the E0 prefix; nullopt for a key the layout
    // does not have.
    std::optional<uint8_t> scanCodeOf(uint32_t virtualKey) const;
    // Whether the virtual key is sent with the E0 prefix (arrows, Insert, Num /, ...).
    bool isExtended(uint32_t virtualKey) const;
    // The virtual key of a scan code; `extended` selects the E0 key of that code.
    std::optional<uint32_t> virtualKeyOf(uint8_t scanCode, bool extended) const;
    // The character an unshifted press of the key gives ('A' for the A key), 0 for none.
    wchar_t characterOf(uint32_t virtualKey) const;
    // The layout's name of the key with this scan code ("P", "Right", "Num Lock"); empty for
    // a code the layout does not name.
    std::wstring keyName(uint8_t scanCode, bool extended) const;
};

} // namespace sim
