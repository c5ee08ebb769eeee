#pragma once
// Internal to the menu area: every menu of the process, by handle, with its items. One lock
// guards them all; menus are small and built on one thread at a time.
#include <windows.h>

#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace win32::menu {

struct MenuItem {
    UINT type = MFT_STRING;   // MFT_* bits
    UINT state = 0;           // MFS_* bits
    UINT id = 0;
    HMENU subMenu = nullptr;
    HBITMAP bitmap = nullptr;
    HBITMAP checkedBitmap = nullptr;
    HBITMAP uncheckedBitmap = nullptr;
    ULONG_PTR data = 0;
    std::wstring text;
};

struct Menu {
    bool popup = false;
    std::vector<MenuItem> items;
};

// An item found by command or by position: the menu that holds it and its index there.
struct ItemPlace {
    Menu* menu;
    size_t index;
    MenuItem& item() const { return menu->items[index]; }
};

class MenuTable {
public:
    static MenuTable& instance();

    // Hold this lock around every use of the pointers the table hands out.
    std::recursive_mutex& mutex() { return mutex_; }

    HMENU create(bool popup);
    // Destroys the menu and the submenus its items open.
    bool destroy(HMENU handle);
    Menu* find(HMENU handle);
    // Menus that exist.
    size_t count();
    // By position (MF_BYPOSITION) in this menu, or by command in it and its submenus.
    std::optional<ItemPlace> findItem(HMENU handle, UINT item, bool byPosition);
    // Whether `inner` is `outer` or opens somewhere below it (so it cannot become its submenu).
    bool contains(HMENU outer, HMENU inner);

private:
    std::optional<ItemPlace> findCommand(Menu& menu, UINT command, int depth);

    std::recursive_mutex mutex_;
    std::unordered_map<uintptr_t, Menu> menus_;
    uintptr_t nextHandle_ = 0x00B00004;
};

} // namespace win32::menu
