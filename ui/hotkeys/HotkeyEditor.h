#pragma once
// The capture of a new key combination for the brand's feature hotkeys. The main dialog owns it
// and hands it the keys the user presses while the page captures; the editor tells the page
// what it holds after every change ("hotkey.input_relay") and registers the combinations the
// page saves through the displays plug-in. Everything runs on the dialog's thread.
#include "HotkeyEditEntry.h"

#include <windows.h>

#include <map>
#include <string>
#include <vector>

namespace VMK {

class IBasicPresenter;
class IDisplay;
class IDisplaySettings;

class HotkeyEditor {
public:
    // The page's way back, and the displays plug-in; neither is owned and either may be null
    // (then nothing reaches the page, or nothing is loaded and nothing registered).
    void attach(IBasicPresenter* presenter, IDisplay* displays);

    // Every hotkey of the name table as the displays plug-in holds it, dropping unsaved edits.
    void load();
    // The page chose the hotkey to edit: every entry is loaded again, the id becomes current and
    // the capture starts without a modifier held over from the last one.
    void focus(int hotkeyId);
    // A key went down; `repeated` when the key was already down (the key message's
    // previous-state bit), which is how a held modifier's auto-repeat is told from a new press.
    void onKeyDown(int virtualKey, bool repeated);
    void onKeyUp(int virtualKey);
    // Registers the hotkeys named in the comma-separated text, in order. A hotkey without two
    // modifiers ends the save, for itself and every later one; a combination Windows refuses
    // shows the user a message box and leaves the entry not valid.
    void save(const std::wstring& names);

    // The readable combination: "None", or "CTRL+", "SHIFT+", "ALT+" for each modifier slot in
    // the order pressed, then the key's name as Windows' keyboard layout gives it.
    static std::wstring text(const HotkeyEditEntry& entry);
    // The hotkey ids the comma-separated names stand for, in order; names not in the table are
    // left out.
    static std::vector<int> parseNames(const std::wstring& names);

private:
    HotkeyEditEntry& current() { return m_entries[m_currentId]; }
    IDisplaySettings* settings() const;
    // Adds a modifier key's bit, into the slot whose turn it is.
    void addModifier(HotkeyEditEntry& entry, int virtualKey);
    // True when another entry holds the same key and modifiers.
    bool usedElsewhere(const HotkeyEditEntry& entry) const;
    // Sends the current entry to the page when it changed since it was last sent.
    void publish();

    IBasicPresenter* m_presenter = nullptr; // not owned
    IDisplay* m_displays = nullptr;         // the displays plug-in, not owned
    std::map<int, HotkeyEditEntry> m_entries; // by hotkey id; created empty when asked for
    int m_currentId = 0;                    // the entry the keys edit
    int m_nextSlot = 0;                     // 0 or 1: which modifier slot the next modifier fills
    int m_lastModifierKey = 0;              // the modifier key counted last, until it goes up
    HWND m_activeAtKeyDown = nullptr;       // gets the focus back at key-up
    HotkeyEditEntry m_lastSent;             // the entry as the page last received it
};

} // namespace VMK
