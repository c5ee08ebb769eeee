// The partition's current menu and its popup at the cursor (DPMenu.h), apart from DPMenu's own
// operations so that a test program with a DPMenu of its own links them without the partition's.
#include "DPMenu.h"

#include <DebugPrint.h>

#include <atomic>

namespace VMK {
namespace {

std::atomic<HMENU> g_currentMenu{nullptr};

} // namespace

void setCurrentPartitionMenu(HMENU menu)
{
    g_currentMenu = menu;
}

HMENU currentPartitionMenu()
{
    return g_currentMenu;
}

void showPartitionPopup(HWND owner, UINT alignment)
{
    DPMenu builder;
    const HMENU menu = builder.createPopupMenu(owner);
    if (menu == nullptr)
        return;
    POINT cursor{};
    GetCursorPos(&cursor);
    if (!TrackPopupMenuEx(menu, alignment, cursor.x, cursor.y, owner, nullptr))
        DebugPrint(L"[DPMenu] the popup menu was not shown: %lu\n", GetLastError());
    // Its command is still on its way: it comes as a posted WM_COMMAND.
    HMENU shown = menu;
    g_currentMenu.compare_exchange_strong(shown, nullptr);
    DestroyMenu(menu);
}

} // namespace VMK
