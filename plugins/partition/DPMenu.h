#pragma once
// The partition's popup menus: each monitor's layouts as pictures, the custom-layout and
// identify commands, the switch that turns the partition on or off, and a list of the open
// windows. The tray menu builds one on its stack for its partition part; the plug-in window
// and the title-bar button build the whole popup. The chosen item reaches the plug-in window
// as WM_COMMAND.
//
// Threads: the one that shows the menu (the main thread for the tray, the plug-in's window
// thread for its own popups). Every operation does nothing, and returns its menu argument (null
// for createPopupMenu), while the plug-in window does not exist.
#include <windows.h>

#include <string>

namespace VMK {

class DPMenu {
public:
    // Bits of appendWindowsSubmenu's flags.
    static constexpr UINT kWithWindowList = 0x1;
    static constexpr UINT kWithLayouts = 0x2;
    static constexpr UINT kMarkWithPicture = 0x4;
    static constexpr UINT kWithWindowIcons = 0x8;

    DPMenu() = default;
    virtual ~DPMenu();

    // A new popup with the partition's part and "Exit"; the caller shows and destroys it.
    virtual HMENU createPopupMenu(HWND owner);
    // The window list as the submenu "Find Windows" and/or every monitor's layouts, by flags.
    virtual HMENU appendWindowsSubmenu(HMENU menu, UINT flags);
    // The partition submenu and a separator, unless a commercial display is attached.
    virtual HMENU appendMenuItems(HMENU menu);
    // appendPartitionSubmenu's kind, with the layouts the partition lists for each monitor.
    virtual void appendMonitorLayouts(HMENU menu, UINT flags);
    // "Desktop Partition" with each monitor's layouts, "Identify Partition" and the switch.
    virtual void appendPartitionSubmenu(HMENU menu);
    // One item per listed window, commands from firstCommand; the item data is the window.
    virtual void appendWindowList(HMENU menu, UINT firstCommand, bool withIcons);
    // The monitor's name as menus show it ("2 - name(serial)" with several screens).
    virtual const wchar_t* getMonitorName(std::wstring& name, int monitor);
    // The layout's picture item with command base + its command, and no check-mark bitmaps at
    // `position`.
    virtual void appendLayoutItem(HMENU menu, UINT commandBase, int layout, UINT position, UINT flags);
};

// The menu the partition's window-list commands look in: the last one the partition's menus
// appended to, or the tray's own popup while the tray shows it.
void setCurrentPartitionMenu(HMENU menu);
HMENU currentPartitionMenu();
// Builds the whole popup, shows it at the cursor owned by `owner` with the TPM_ alignment, and
// destroys it; the chosen command reaches the owner as WM_COMMAND.
void showPartitionPopup(HWND owner, UINT alignment);

} // namespace VMK
