/*
 * Turns a menu from the table into the tree of sim::MenuEntry values that the machine is shown.
 * snapshotMenu takes the table's lock and looks up the handle. entriesOf then walks the items in
 * order, copying each one's text, state bits, bitmap handles and data. Each item gets either its
 * command id or, when it opens a menu that exists, the entries of that menu, built by the same
 * walk.
 */
#include "MenuSnapshot.h"

#include "MenuTable.h"

namespace win32::menu {
namespace {

std::vector<sim::MenuEntry> entriesOf(MenuTable& table, const Menu& menu)
{
    std::vector<sim::MenuEntry> entries;
    for (const MenuItem& item : menu.items) {
        sim::MenuEntry entry;
        // A separator carries only its kind; text, state, bitmaps and command stay at their
        // defaults.
        if (item.type & MFT_SEPARATOR) {
            entry.kind = sim::MenuEntry::Kind::Separator;
            entries.push_back(std::move(entry));
            continue;
        }
        entry.text = item.text;
        entry.checked = (item.state & MFS_CHECKED) != 0;
        // Either bit alone makes the entry disabled, so a grayed item (MF_GRAYED) and a disabled
        // one look the same to the machine.
        entry.enabled = (item.state & (MF_GRAYED | MF_DISABLED)) == 0;
        entry.isDefault = (item.state & MFS_DEFAULT) != 0;
        entry.bitmap = reinterpret_cast<uintptr_t>(item.bitmap);
        entry.checkedBitmap = reinterpret_cast<uintptr_t>(item.checkedBitmap);
        entry.uncheckedBitmap = reinterpret_cast<uintptr_t>(item.uncheckedBitmap);
        entry.data = item.data;
        // Only a subMenu handle that is still in the table makes a popup; a handle that names no
        // menu falls back to a command entry with the item's id.
        if (const Menu* inner = item.subMenu ? table.find(item.subMenu) : nullptr) {
            entry.kind = sim::MenuEntry::Kind::Popup;
            entry.entries = entriesOf(table, *inner);
        } else {
            entry.command = item.id;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace

std::vector<sim::MenuEntry> snapshotMenu(HMENU menu)
{
    MenuTable& table = MenuTable::instance();
    // The lock is held for the whole recursive walk, so the Menu pointers stay valid while the
    // entries are copied.
    std::lock_guard guard(table.mutex());
    const Menu* found = table.find(menu);
    return found ? entriesOf(table, *found) : std::vector<sim::MenuEntry>{};
}

} // namespace win32::menu
