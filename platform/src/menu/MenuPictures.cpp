// The 8-bit AppendMenuA and the check-mark bitmaps of menu items.
#include "MenuTable.h"

#include <vector>

using namespace win32::menu;

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR idNewItem, LPCSTR newItem)
{
    // A bitmap, owner-draw data or a separator passes through as it is; only text converts.
    if ((flags & (MF_BITMAP | MF_OWNERDRAW | MF_SEPARATOR)) || !newItem)
        return AppendMenuW(menu, flags, idNewItem, reinterpret_cast<LPCWSTR>(newItem));
    const int length = MultiByteToWideChar(CP_ACP, 0, newItem, -1, nullptr, 0);
    if (length <= 0)
        return FALSE;
    std::vector<WCHAR> text(static_cast<size_t>(length));
    MultiByteToWideChar(CP_ACP, 0, newItem, -1, text.data(), length);
    return AppendMenuW(menu, flags, idNewItem, text.data());
}

BOOL WINAPI SetMenuItemBitmaps(HMENU menu, UINT position, UINT flags, HBITMAP unchecked, HBITMAP checked)
{
    MenuTable& table = MenuTable::instance();
    std::lock_guard guard(table.mutex());
    auto place = table.findItem(menu, position, (flags & MF_BYPOSITION) != 0);
    if (!place) {
        SetLastError(table.find(menu) ? ERROR_MENU_ITEM_NOT_FOUND : ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    place->item().checkedBitmap = checked;
    place->item().uncheckedBitmap = unchecked;
    return TRUE;
}
