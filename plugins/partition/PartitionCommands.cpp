/*
 * Routes the partition's menu commands. The running plug-in's own handleCommand gets each message
 * first. Then WM_COMMAND items are tried as window-list entries, then as layout choices decoded
 * into a monitor and a layout, and last as the fixed commands. Two switches live here as
 * process-wide atomics; their commands toggle them and hand them to the plug-in to store, and
 * turning the title-bar menu off turns snapping off as well.
 */
#include "PartitionCommands.h"

#include "DPMenu.h"
#include "DesktopPartitonPlugin.h"
#include "LayoutTables.h"
#include "PartitionMenuIds.h"
#include "PartitionMessage.h"
#include "PartitionMessageQueue.h"

#include <DebugPrint.h>
#include <IApp.h>
#include <IProduct.h>
#include <PartitionServices.h>

#include <atomic>
#include <string>

namespace VMK {
namespace {

constexpr UINT kFirstLayoutItem = 13313;
constexpr UINT kLastLayoutItem = 13513;
// Codes 13335 to 13337 select custom layouts 29 to 31 in order, and are checked before the table.
constexpr int kFirstExtraCustomCode = 13335;
constexpr int kLastExtraCustomCode = 13337;
constexpr int kFirstExtraCustomLayoutId = 29;

constexpr int kSnappingSwitchCode = 13613;
constexpr int kTitleBarMenuSwitchCode = 13615;

// The hidden main window's Exit, as the tray menu gives it.
constexpr WPARAM kAppExitCommand = 3247;

// Both start off in every run; nothing reads their stored forms back.
std::atomic<DWORD> g_snappingSwitch{0};
std::atomic<DWORD> g_titleBarMenuSwitch{0};

// Stored by the plug-in, which tells the pages when the settings do not take it.
void storeSwitch(IPlugin* plugin, const wchar_t* name, DWORD value)
{
    if (auto* partition = dynamic_cast<DesktopPartitonPlugin*>(plugin))
        (void)partition->storeSwitch(name, value);
}

// Ends the program as the tray's Exit does, on the main thread: the product's teardown deletes
// the partition and stops the thread this command runs on.
void exitProgram(IProduct* product)
{
    INT_PTR hidden = 0;
    IApp* app = product->getApp();
    if (app != nullptr && app->getValue(IApp::kHiddenWindow, &hidden) && hidden != 0)
        PostMessageW(reinterpret_cast<HWND>(hidden), WM_COMMAND, kAppExitCommand, 0);
}

// The window a window-list item carries, from the "Find Windows" submenu of the partition's
// current menu; null when the menu, the submenu or the item is gone.
HWND listedWindow(UINT item)
{
    const HMENU menu = currentPartitionMenu();
    std::wstring findWindows;
    LoadResText(kFindWindowsText, findWindows);
    // A count of -1 skips the loop when there is no menu or the text did not load, so the answer
    // is null.
    const int count = menu != nullptr && !findWindows.empty() ? GetMenuItemCount(menu) : -1;
    for (int position = 0; position < count; ++position) {
        wchar_t text[256] = {};
        // Item texts longer than 255 characters are cut and then never match.
        GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
        if (findWindows != text)
            continue;
        const HMENU windows = GetSubMenu(menu, position);
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA;
        // The window list is searched by command id, not by position, and the item's data is taken
        // as the window handle.
        if (windows == nullptr || !GetMenuItemInfoW(windows, item, FALSE, &info))
            return nullptr;
        return reinterpret_cast<HWND>(info.dwItemData);
    }
    return nullptr;
}

void bringListedWindowForward(UINT item)
{
    if (const HWND window = listedWindow(item))
        queuePartitionMessage(kBringToFrontMessage, reinterpret_cast<INT_PTR>(window), 0, nullptr);
}

} // namespace

LayoutCommand decodeCommand(UINT item)
{
    if (item >= kFirstLayoutItem && item <= kLastLayoutItem) {
        // With K for kCommandsPerMonitor, item 13313 + 2K + 5 gives monitor 2 and code 13318, the
        // same code monitor 0's item would carry.
        const UINT offset = item - kFirstLayoutItem;
        return {static_cast<int>(offset / kCommandsPerMonitor),
                static_cast<int>(kFirstLayoutItem + offset % kCommandsPerMonitor)};
    }
    return {0, static_cast<int>(item)};
}

int layoutOfCode(int code)
{
    if (code >= kFirstExtraCustomCode && code <= kLastExtraCustomCode)
        return kFirstExtraCustomLayoutId + code - kFirstExtraCustomCode;
    // The table ends at the row whose layout is -1, and the first row with the code wins.
    for (const LayoutMenuRow* row = kLayoutMenuRows; row->layout != -1; ++row)
        if (row->command == code)
            return row->layout;
    return -1;
}

bool handlePartitionCommand(IProduct* product, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    *result = 0;
    auto* plugin = product != nullptr ? product->getPlugin(kPartitionPluginId) : nullptr;
    auto* partition = dynamic_cast<IDesktopPartition*>(plugin);
    // Only a running plug-in handles commands; otherwise the caller's default handling gets them.
    if (partition == nullptr || plugin->getState() != kPluginRunning)
        return false;
    if (partition->handleCommand(message, wParam, lParam, result))
        return true;
    if (message != WM_COMMAND)
        return false;
    const UINT item = LOWORD(wParam);
    if (item >= kFirstWindowCommand && item <= kLastWindowCommand) {
        bringListedWindowForward(item);
        return true;
    }
    const LayoutCommand command = decodeCommand(item);
    const int layout = layoutOfCode(command.code);
    if (layout != -1) {
        partition->setLayout(command.monitor, layout);
        return true;
    }
    switch (command.code) {
    case kIdentifyCommand:
        partition->showGrids();
        return true;
    case kSnappingSwitchCode:
        // The atomic's ^= yields the new value, so 0 becomes 1 and that 1 is what gets stored.
        storeSwitch(plugin, L"en_snap", g_snappingSwitch ^= 1);
        return true;
    case kExitCommand:
        // Product is non-null here, since a partition was found through it.
        exitProgram(product);
        return true;
    case kTitleBarMenuSwitchCode: {
        const DWORD on = g_titleBarMenuSwitch ^= 1;
        storeSwitch(plugin, L"en_dp_menu", on);
        queuePartitionMessage(kTitleBarMenuMessage, on, 0, nullptr);
        // Snapping is forced off along with the menu, whatever its state was.
        if (on == 0) {
            g_snappingSwitch = 0;
            storeSwitch(plugin, L"en_snap", 0);
        }
        // The command is handled, yet false is returned, so the message still goes on to the
        // default handling.
        return false;
    }
    case kCustomiseCommand:
        partition->editGrids(0);
        return true;
    case kEnableCommand:
        partition->setEnabled(true);
        return false;
    case kDisableCommand:
        partition->setEnabled(false);
        return false;
    default:
        return false;
    }
}

} // namespace VMK
