/*
 * Keeps every menu of the process in a map from handle value to Menu, and hands out handles from a
 * counter. create, destroy and count take the recursive mutex themselves. find, findItem, contains
 * and findCommand expect the caller to hold mutex(), because the pointers they return are only
 * valid under it. The mutex is recursive because destroy calls itself for submenus, and callers
 * that already hold the lock also call destroy.
 */
#include "MenuTable.h"

namespace win32::menu {
namespace {

// Deeper nesting than any menu needs; guards the searches against a corrupted tree.
constexpr int kMaxDepth = 64;

} // namespace

MenuTable& MenuTable::instance()
{
    static auto* table = new MenuTable; // never destroyed: other threads may use menus at exit
    return *table;
}

HMENU MenuTable::create(bool popup)
{
    std::lock_guard guard(mutex_);
    const uintptr_t value = nextHandle_;
    // Handles step by 4 from 0x00B00004 (then 0x00B00008, ...), so a destroyed menu's handle is
    // not handed out again by the next create.
    nextHandle_ += 4;
    menus_[value].popup = popup;
    return reinterpret_cast<HMENU>(value);
}

bool MenuTable::destroy(HMENU handle)
{
    std::lock_guard guard(mutex_);
    auto found = menus_.find(reinterpret_cast<uintptr_t>(handle));
    if (found == menus_.end())
        return false;
    // The items are moved out before the erase, so the submenus can still be reached after the map
    // entry is gone; a submenu already destroyed through another item is simply not found and
    // yields false.
    std::vector<MenuItem> items = std::move(found->second.items);
    menus_.erase(found);
    for (const MenuItem& item : items)
        if (item.subMenu)
            destroy(item.subMenu);
    return true;
}

Menu* MenuTable::find(HMENU handle)
{
    auto found = menus_.find(reinterpret_cast<uintptr_t>(handle));
    return found == menus_.end() ? nullptr : &found->second;
}

std::optional<ItemPlace> MenuTable::findCommand(Menu& menu, UINT command, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    for (size_t i = 0; i < menu.items.size(); ++i) {
        MenuItem& item = menu.items[i];
        if (item.id == command && !(item.type & MFT_SEPARATOR))
            return ItemPlace{&menu, i};
        // The search is depth first: an item's own id is checked before its submenu, and a match
        // inside an earlier submenu wins over a later item in this menu.
        if (Menu* inner = item.subMenu ? find(item.subMenu) : nullptr)
            if (auto place = findCommand(*inner, command, depth + 1))
                return place;
    }
    return std::nullopt;
}

std::optional<ItemPlace> MenuTable::findItem(HMENU handle, UINT item, bool byPosition)
{
    Menu* menu = find(handle);
    if (!menu)
        return std::nullopt;
    if (byPosition)
        return item < menu->items.size() ? std::optional<ItemPlace>(ItemPlace{menu, item}) : std::nullopt;
    return findCommand(*menu, item, 0);
}

bool MenuTable::contains(HMENU outer, HMENU inner)
{
    // A menu counts as containing itself. Otherwise every submenu is searched depth first; a
    // handle not in the table ends that branch with false.
    if (outer == inner)
        return true;
    Menu* menu = find(outer);
    if (!menu)
        return false;
    for (const MenuItem& item : menu->items)
        if (item.subMenu && contains(item.subMenu, inner))
            return true;
    return false;
}

size_t MenuTable::count()
{
    std::lock_guard guard(mutex_);
    return menus_.size();
}

} // namespace win32::menu
