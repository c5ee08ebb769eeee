#pragma once
// The tray icon's popup menu, built afresh on every right click: the desktop partition's part,
// the support links, the colour modes of each brand display, About and Exit.
#include "IBrandDisplays.h"

#include <windows.h>

namespace VMK {

// Command ids of the tray menu that the hidden window handles.
enum TrayCommand : UINT {
    kCommandExit = 3247,
    kCommandSupport = 3248,
    kCommandUpgrade = 3249,
    kCommandAbout = 3250,
    kCommandShowUi = 3251,
    kCommandExitAlternative = 3261,
};

class TrayMenu {
public:
    // Strings come from the process's language library, else from the program's own English texts.
    TrayMenu();
    ~TrayMenu();
    TrayMenu(const TrayMenu&) = delete;
    TrayMenu& operator=(const TrayMenu&) = delete;

    // Destroys the menu built before and builds a new one; null when no menu could be made.
    // `taskTrayMenu` is the user's "TaskTray" setting.
    HMENU build(const TrayMenuFacts& facts, bool taskTrayMenu);
    // Destroys the menu (and the partition's window list) when one exists.
    void destroy();
    HMENU handle() const noexcept { return m_menu; }

    // The program's text of a string id: the resources' when they have it, else English.
    std::wstring text(UINT id) const;

private:
    // The partition's entries; answers how many items it appended to the menu (0 when none).
    int appendPartitionPart(const TrayMenuFacts& facts);
    // Gives the partition's items their brand names; only the `added` items are touched.
    void relabelPartitionItems(int added, bool partitionEnabled);
    // Removes the six layouts the models "JYT48D" and "JYT42D" lack from the partition submenu.
    void trimModelLayouts(const TrayMenuFacts& facts);
    void appendColourModes(const TrayMenuFacts& facts);
    void appendColourModesOf(HMENU target, const ColourModeDisplay& display);
    void append(HMENU menu, UINT flags, UINT_PTR id, const std::wstring& text);

    HMENU m_menu = nullptr;               // the tray menu
    HMENU m_windowList = nullptr;         // the partition's window list, made with the menu
    HMENU m_partitionSubmenu = nullptr;   // the submenu the partition appended, when it did
};

} // namespace VMK
