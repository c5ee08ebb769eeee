// Menus: creating them and reading and changing their items.
#include "MenuTable.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

using namespace win32::menu;

namespace {

// The MF_* flags of the legacy calls are split into the item's type bits (here) and state bits
// (below); MF_POPUP and MF_BYPOSITION are in neither, so they are used but never stored.
constexpr UINT kTypeFlags = MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK |
                            MF_RIGHTJUSTIFY | MFT_RIGHTORDER;
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
// MENUITEMINFOW before hbmpItem was added; Windows still accepts it.
constexpr UINT kOldItemInfoSize = offsetof(MENUITEMINFOW, hbmpItem);

MenuTable& table()
{
    return MenuTable::instance();
}

BOOL fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// Where an item was looked for but not found: a bad menu or a missing item.
BOOL failFind(HMENU menu)
{
    // A live handle with no such item gives ERROR_MENU_ITEM_NOT_FOUND; an unknown handle gives
    // ERROR_INVALID_MENU_HANDLE.
    return fail(table().find(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
}

// Builds an item from the flags of AppendMenuW, InsertMenuW and ModifyMenuW. Fails for a popup
// whose handle is no menu or would make the menu contain itself.
bool itemFromFlags(HMENU owner, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem, MenuItem& item)
{
    // The item is reset first, so a reused MenuItem (as in ModifyMenuW) keeps nothing from before,
    // not even its checkmark bitmaps or data.
    item = MenuItem{};
    item.type = flags & kTypeFlags;
    item.state = flags & kStateFlags;
    if (flags & MF_POPUP) {
        const auto subMenu = reinterpret_cast<HMENU>(idNewItem);
        // contains(subMenu, owner) is true when the owner is the new submenu or lies below it, and
        // attaching it then would form a loop.
        if (!table().find(subMenu) || table().contains(subMenu, owner))
            return false;
        item.subMenu = subMenu;
        // For a popup, idNewItem is the submenu handle, and its low 32 bits also become the item's
        // id.
        item.id = static_cast<UINT>(idNewItem);
    } else {
        item.id = static_cast<UINT>(idNewItem);
    }
    // A separator ignores newItem entirely.
    if (item.type & MF_SEPARATOR)
        return true;
    // Which meaning newItem has depends on the type: for MF_BITMAP its pointer value is the bitmap
    // handle, for MF_OWNERDRAW it is the item data, and otherwise it is text, copied only when
    // non-null.
    if (item.type & MF_BITMAP)
        item.bitmap = reinterpret_cast<HBITMAP>(const_cast<LPWSTR>(newItem));
    else if (item.type & MF_OWNERDRAW)
        item.data = reinterpret_cast<ULONG_PTR>(newItem);
    else if (newItem)
        item.text = newItem;
    return true;
}

void copyText(const std::wstring& text, LPWSTR buffer, size_t capacity)
{
    // capacity must be at least 1, for the terminator. For example, "Open" with a capacity of 3
    // copies "Op" and then L'\0'.
    const size_t count = std::min(text.size(), capacity - 1);
    std::wmemcpy(buffer, text.data(), count);
    buffer[count] = L'\0';
}

// Inserts before the item at `position` (by position: an index past the end appends; by
// command: before that item, in the menu that holds it).
BOOL insertItem(HMENU menu, UINT position, bool byPosition, MenuItem item)
{
    Menu* target = table().find(menu);
    if (!target)
        return fail(ERROR_INVALID_MENU_HANDLE);
    // A position of -1 (as AppendMenuW passes it) always appends, even by command. The index is
    // clamped, so position 7 in a three-item menu inserts at index 3.
    if (byPosition || position == static_cast<UINT>(-1)) {
        const size_t index = std::min<size_t>(position, target->items.size());
        target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
        return TRUE;
    }
    // By command, the item found may sit in a submenu; the new item then goes into that submenu,
    // just before it.
    auto place = table().findItem(menu, position, false);
    if (!place)
        return fail(ERROR_MENU_ITEM_NOT_FOUND);
    place->menu->items.insert(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index),
                              std::move(item));
    return TRUE;
}

BOOL removeItem(HMENU menu, UINT position, UINT flags, bool destroySubMenu)
{
    // The lock spans lookup, erase and destroy, so the ItemPlace stays valid throughout.
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!place)
        return failFind(menu);
    // The submenu handle is read before the erase, because erasing invalidates the item reference.
    const HMENU subMenu = place->item().subMenu;
    place->menu->items.erase(place->menu->items.begin() + static_cast<std::ptrdiff_t>(place->index));
    // DeleteMenu destroys the submenu along with the item; RemoveMenu only unlinks it and leaves
    // the handle alive for the caller.
    if (destroySubMenu && subMenu)
        table().destroy(subMenu);
    return TRUE;
}

bool validItemInfo(const MENUITEMINFOW* info)
{
    // Accepts the current size or the shorter older one that ends before hbmpItem; any other
    // cbSize is rejected.
    return info && (info->cbSize == sizeof(MENUITEMINFOW) || info->cbSize == kOldItemInfoSize);
}

// Applies the fields an item-info record names (fMask) to an item.
bool applyItemInfo(HMENU owner, const MENUITEMINFOW& info, MenuItem& item)
{
    // A null hSubMenu clears the link. A non-null one must exist and must not contain the owner.
    if (info.fMask & MIIM_SUBMENU) {
        if (info.hSubMenu && (!table().find(info.hSubMenu) || table().contains(info.hSubMenu, owner)))
            return false;
        item.subMenu = info.hSubMenu;
    }
    if (info.fMask & MIIM_TYPE) {
        // The older form: the type, and with it the text or the bitmap in dwTypeData.
        item.type = info.fType;
        // Under MIIM_TYPE, dwTypeData is a bitmap handle for MFT_BITMAP. For separators and
        // owner-draw items it is ignored, and the text is left as it was.
        if (info.fType & MFT_BITMAP)
            item.bitmap = reinterpret_cast<HBITMAP>(info.dwTypeData);
        else if (!(info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
            item.text = info.dwTypeData ? info.dwTypeData : L"";
    }
    // This runs after MIIM_TYPE, so when both bits are set MIIM_FTYPE's type wins; MIIM_STRING
    // below likewise overrides the text MIIM_TYPE set.
    if (info.fMask & MIIM_FTYPE)
        item.type = info.fType;
    if (info.fMask & MIIM_STRING)
        item.text = info.dwTypeData ? info.dwTypeData : L"";
    if (info.fMask & MIIM_STATE)
        item.state = info.fState;
    if (info.fMask & MIIM_ID)
        item.id = info.wID;
    if (info.fMask & MIIM_CHECKMARKS) {
        item.checkedBitmap = info.hbmpChecked;
        item.uncheckedBitmap = info.hbmpUnchecked;
    }
    if (info.fMask & MIIM_DATA)
        item.data = info.dwItemData;
    // hbmpItem is read only from a full-size record, because the older one ends before that field.
    if ((info.fMask & MIIM_BITMAP) && info.cbSize == sizeof(MENUITEMINFOW))
        item.bitmap = info.hbmpItem;
    return true;
}

} // namespace

HMENU WINAPI CreateMenu()
{
    return table().create(false);
}

HMENU WINAPI CreatePopupMenu()
{
    return table().create(true);
}

BOOL WINAPI DestroyMenu(HMENU menu)
{
    // destroy takes the lock itself, and also removes every submenu reachable from this menu.
    return table().destroy(menu) ? TRUE : fail(ERROR_INVALID_MENU_HANDLE);
}

BOOL WINAPI IsMenu(HMENU menu)
{
    std::lock_guard guard(table().mutex());
    return table().find(menu) != nullptr;
}

BOOL WINAPI AppendMenuW(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    // Appending is insertion by position at -1, which insertItem clamps to the end.
    return InsertMenuW(menu, static_cast<UINT>(-1), flags | MF_BYPOSITION, idNewItem, newItem);
}

BOOL WINAPI InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    std::lock_guard guard(table().mutex());
    if (!table().find(menu))
        return fail(ERROR_INVALID_MENU_HANDLE);
    MenuItem item;
    // A popup handle that is no menu, or one that would contain this menu, is reported as an
    // invalid menu handle.
    if (!itemFromFlags(menu, flags, idNewItem, newItem, item))
        return fail(ERROR_INVALID_MENU_HANDLE);
    return insertItem(menu, position, (flags & MF_BYPOSITION) != 0, std::move(item));
}

BOOL WINAPI InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    // The record is checked before the lock is taken; a null pointer fails here.
    if (!validItemInfo(info))
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(table().mutex());
    if (!table().find(menu))
        return fail(ERROR_INVALID_MENU_HANDLE);
    MenuItem added;
    // The new item starts from MenuItem's defaults, so fields not named in fMask stay MFT_STRING,
    // id 0, no text.
    if (!applyItemInfo(menu, *info, added))
        return fail(ERROR_INVALID_MENU_HANDLE);
    return insertItem(menu, item, byPosition != FALSE, std::move(added));
}

BOOL WINAPI ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR idNewItem, LPCWSTR newItem)
{
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!place)
        return failFind(menu);
    MenuItem replacement;
    if (!itemFromFlags(menu, flags, idNewItem, newItem, replacement))
        return fail(ERROR_INVALID_MENU_HANDLE);
    // The submenu an item opened goes with it, unless the new item opens the same one.
    const HMENU previous = place->item().subMenu;
    // Every field of the old item is replaced, including checkmark bitmaps and data, not just
    // those the flags name.
    place->item() = std::move(replacement);
    // The old submenu is destroyed only after the assignment, so the slot no longer refers to it
    // when it goes.
    if (previous && previous != place->item().subMenu)
        table().destroy(previous);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags)
{
    return removeItem(menu, position, flags, true);
}

BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags)
{
    return removeItem(menu, position, flags, false);
}

HMENU WINAPI GetSubMenu(HMENU menu, int position)
{
    std::lock_guard guard(table().mutex());
    // A negative position becomes a huge UINT and finds nothing; the position >= 0 test repeats
    // that guard.
    auto place = table().findItem(menu, static_cast<UINT>(position), true);
    return place && position >= 0 ? place->item().subMenu : nullptr;
}

int WINAPI GetMenuItemCount(HMENU menu)
{
    std::lock_guard guard(table().mutex());
    Menu* found = table().find(menu);
    if (!found) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return -1;
    }
    return static_cast<int>(found->items.size());
}

UINT WINAPI GetMenuItemID(HMENU menu, int position)
{
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, static_cast<UINT>(position), true);
    // An item that opens a submenu reports -1 (0xFFFFFFFF), like a missing one.
    if (!place || position < 0 || place->item().subMenu)
        return static_cast<UINT>(-1);
    return place->item().id;
}

UINT WINAPI GetMenuState(HMENU menu, UINT item, UINT flags)
{
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        failFind(menu);
        return static_cast<UINT>(-1);
    }
    const MenuItem& found = place->item();
    UINT state = found.type | found.state;
    if (Menu* inner = found.subMenu ? table().find(found.subMenu) : nullptr)
        state = (static_cast<UINT>(inner->items.size()) << 8) | (state & 0xFF) | MF_POPUP;
    return state;
}

int WINAPI GetMenuStringW(HMENU menu, UINT item, LPWSTR text, int maxCount, UINT flags)
{
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, item, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        failFind(menu);
        return 0;
    }
    const std::wstring& itemText = place->item().text;
    // With no buffer, the text length without the terminator is returned.
    if (!text)
        return static_cast<int>(itemText.size());
    if (maxCount <= 0)
        return 0;
    copyText(itemText, text, static_cast<size_t>(maxCount));
    // The result is the number of characters copied, which is less than the text length when the
    // text was cut off.
    return static_cast<int>(std::wcslen(text));
}

BOOL WINAPI GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info)
{
    if (!validItemInfo(info))
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, item, byPosition != FALSE);
    if (!place)
        return failFind(menu);
    const MenuItem& found = place->item();
    // fType is filled for either mask bit, so older and newer callers both get the type.
    if (info->fMask & (MIIM_FTYPE | MIIM_TYPE))
        info->fType = found.type;
    if (info->fMask & MIIM_STATE)
        info->fState = found.state;
    if (info->fMask & MIIM_ID)
        info->wID = found.id;
    if (info->fMask & MIIM_SUBMENU)
        info->hSubMenu = found.subMenu;
    if (info->fMask & MIIM_CHECKMARKS) {
        info->hbmpChecked = found.checkedBitmap;
        info->hbmpUnchecked = found.uncheckedBitmap;
    }
    if (info->fMask & MIIM_DATA)
        info->dwItemData = found.data;
    if ((info->fMask & MIIM_BITMAP) && info->cbSize == sizeof(MENUITEMINFOW))
        info->hbmpItem = found.bitmap;
    // A bitmap item read through MIIM_TYPE yields its bitmap handle in dwTypeData instead of text.
    if ((info->fMask & MIIM_TYPE) && (found.type & MFT_BITMAP)) {
        info->dwTypeData = reinterpret_cast<LPWSTR>(found.bitmap);
    } else if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
        // With no buffer the caller learns the text's length; otherwise gets as much as fits.
        if (!info->dwTypeData || info->cch == 0) {
            info->cch = static_cast<UINT>(found.text.size());
        } else {
            // On entry cch is the buffer's capacity, terminator included; on return it is the
            // copied length. For example, cch 3 and "Open" give "Op" and cch 2.
            copyText(found.text, info->dwTypeData, info->cch);
            info->cch = static_cast<UINT>(std::wcslen(info->dwTypeData));
        }
    }
    return TRUE;
}

BOOL WINAPI SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info)
{
    if (!validItemInfo(info))
        return fail(ERROR_INVALID_PARAMETER);
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, item, byPosition != FALSE);
    if (!place)
        return failFind(menu);
    // Changes go to a copy that is stored only on success, so a rejected submenu leaves the item
    // untouched.
    MenuItem changed = place->item();
    if (!applyItemInfo(menu, *info, changed))
        return fail(ERROR_INVALID_MENU_HANDLE);
    place->item() = std::move(changed);
    return TRUE;
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT item, UINT check)
{
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, item, (check & MF_BYPOSITION) != 0);
    // A missing item returns 0xFFFFFFFF without setting a last error.
    if (!place)
        return static_cast<DWORD>(-1);
    MenuItem& found = place->item();
    // Only the MF_CHECKED bit of `check` is used, so MF_UNCHECKED (0) clears it. The previous
    // state is returned as 0 or MF_CHECKED.
    const DWORD previous = found.state & MF_CHECKED;
    found.state = (found.state & ~MF_CHECKED) | (check & MF_CHECKED);
    return previous;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT item, UINT enable)
{
    std::lock_guard guard(table().mutex());
    auto place = table().findItem(menu, item, (enable & MF_BYPOSITION) != 0);
    // A missing item returns -1 without setting a last error.
    if (!place)
        return -1;
    MenuItem& found = place->item();
    // The previous gray and disabled bits are returned; MF_ENABLED (0) clears both.
    const BOOL previous = static_cast<BOOL>(found.state & (MF_GRAYED | MF_DISABLED));
    found.state = (found.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    return previous;
}
