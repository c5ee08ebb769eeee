#include "DPMenu.h"

#include "DPMsgDispatcher.h"
#include "IDesktopPartition.h"
#include "MenuLayouts.h"
#include "MenuPictures.h"
#include "PartitionAccess.h"
#include "PartitionMenuIds.h"
#include "ScreenUtil.h"
#include "WindowsMgr.h"

#include <AppKeyMonitor.h>
#include <CommercialDisplay.h>
#include <DebugPrint.h>
#include <IDdc.h>
#include <IDisplay.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <PartitionServices.h>

#include <map>
#include <vector>

namespace VMK {
namespace {

constexpr UINT kExitText = 103;
constexpr UINT kDisableText = 126;
constexpr UINT kEnableText = 127;
constexpr UINT kIdentifyText = 128;
constexpr UINT kPartitionText = 134;

// The marked items of the partition's own layout lists may show this picture as their mark.
constexpr const wchar_t* kCheckPicture = L"check4.png";

std::wstring text(UINT id)
{
    std::wstring loaded;
    LoadResText(id, loaded);
    return loaded;
}

void appendText(HMENU menu, UINT command, UINT textId)
{
    if (!AppendMenuW(menu, MF_STRING, command, text(textId).c_str()))
        DebugPrint(L"[DPMenu] item %u not added: %lu\n", command, GetLastError());
}

// Appends the popup with its caption; destroys it when that fails, as nothing else owns it.
void appendPopup(HMENU menu, HMENU popup, const std::wstring& caption)
{
    if (!AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), caption.c_str())) {
        DebugPrint(L"[DPMenu] submenu \"%s\" not added: %lu\n", caption.c_str(), GetLastError());
        DestroyMenu(popup);
    }
}

UINT checkedIf(bool current)
{
    return current ? MF_CHECKED : MF_UNCHECKED;
}

// The monitor's current layout, as the snapping engine sees it; 0 while there is none.
int currentLayout(IDesktopPartition* partition, int monitor)
{
    return DPMsgDispatcher::process().windows() != nullptr ? partition->getLayout(monitor) : 0;
}

// The name up to its first "(": the serial stays out of the caption.
std::wstring captionOf(const std::wstring& name)
{
    return name.substr(0, name.find(L'('));
}

// How the two builders of the partition submenu differ.
struct LayoutListKind {
    bool fullList;       // every layout of the menu with the customise item, else none
    bool jytOnly;        // the model lists are told apart by "JYT" alone
    HBITMAP checkMark;   // the picture of marked items; null for the system's mark
};

void markWithPicture(HMENU menu, HBITMAP checkMark)
{
    if (checkMark == nullptr)
        return;
    const UINT position = static_cast<UINT>(GetMenuItemCount(menu) - 1);
    SetMenuItemBitmaps(menu, position, MF_BYPOSITION, nullptr, checkMark);
}

void appendRows(HMENU menu, const std::vector<LayoutMenuRow>& rows, int monitor, int current, HBITMAP checkMark)
{
    for (const LayoutMenuRow& row : rows) {
        const bool marked = row.layout == current;
        appendPictureItem(menu, row.unselectedIcon, row.command + kCommandsPerMonitor * monitor, checkedIf(marked));
        if (marked)
            markWithPicture(menu, checkMark);
    }
}

std::vector<LayoutMenuRow> fullRows()
{
    std::vector<LayoutMenuRow> rows;
    for (const LayoutMenuRow* row = kLayoutMenuRows; row->layout != -1; ++row) {
        // The custom set has the customise item, the factory layout none.
        if (row->layout != IDesktopPartition::kCustomLayout && row->layout != IDesktopPartition::kFactoryLayout)
            rows.push_back(*row);
    }
    return rows;
}

// The monitor's layouts into `menu`.
void appendLayoutsOf(HMENU menu, int monitor, int current, const LayoutListKind& kind)
{
    if (!kind.fullList)
        return; // the partition lists no layouts of its own for a monitor
    appendRows(menu, fullRows(), monitor, current, kind.checkMark);
    const bool custom = current == IDesktopPartition::kCustomLayout;
    appendPictureItem(menu, custom ? L"deskpart_custom_on.ico" : L"deskpart_custom_off.ico", kCustomiseCommand,
                      MF_UNCHECKED);
}

// The DDC/CI plug-in knows displays by their ids; 0 would mean the current display.
bool takesApplicationKey(int monitor)
{
    auto* displays = processPlugin<IDisplay>(kDisplaysPluginId);
    const DWORD display = displays != nullptr ? displays->getScreenId(monitor) : 0;
    return display != 0 && IsAppKeyMonitor(processPlugin<IDdc>(kDdcPluginId), static_cast<int>(display));
}

// A monitor's submenu among several: its full layouts when it takes the application key, else
// the list of its model.
void appendMonitorSubmenu(DPMenu& builder, HMENU partitionPopup, IDesktopPartition* partition, int monitor,
                          const LayoutListKind& kind)
{
    std::wstring name;
    builder.getMonitorName(name, monitor);
    const int current = currentLayout(partition, monitor);
    const HMENU popup = CreatePopupMenu();
    if (popup == nullptr) {
        DebugPrint(L"[DPMenu] no popup for monitor %d: %lu\n", monitor, GetLastError());
        return;
    }
    if (takesApplicationKey(monitor))
        appendLayoutsOf(popup, monitor, current, kind);
    else
        appendRows(popup, modelLayoutRows(name, kind.jytOnly), monitor, current, kind.checkMark);
    appendPopup(partitionPopup, popup, captionOf(name));
}

// "Desktop Partition" with every monitor's layouts and "Identify Partition" while the
// partition is on; then the switch, whenever there is a partition to switch.
void appendPartitionPart(DPMenu& builder, HMENU menu, const LayoutListKind& kind)
{
    IDesktopPartition* partition = partitionInterface();
    if (isPartitionEnabled()) {
        const HMENU popup = CreatePopupMenu();
        if (popup == nullptr) {
            DebugPrint(L"[DPMenu] no partition popup: %lu\n", GetLastError());
        } else {
            const int monitors = GetSystemMetrics(SM_CMONITORS);
            for (int monitor = 1; monitor <= monitors; ++monitor) {
                if (monitors == 1)
                    appendLayoutsOf(popup, monitor, currentLayout(partition, monitor), kind);
                else
                    appendMonitorSubmenu(builder, popup, partition, monitor, kind);
            }
            appendPopup(menu, popup, text(kPartitionText));
            appendText(menu, kIdentifyCommand, kIdentifyText);
        }
    }
    // Without the partition there is nothing to switch on.
    if (partition != nullptr) {
        if (partition->isEnabled())
            appendText(menu, kDisableCommand, kDisableText);
        else
            appendText(menu, kEnableCommand, kEnableText);
    }
}

bool partitionWindowExists()
{
    return DPPluginWindow != nullptr;
}

} // namespace

DPMenu::~DPMenu() = default;

HMENU DPMenu::createPopupMenu(HWND)
{
    if (!partitionWindowExists())
        return nullptr;
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) {
        DebugPrint(L"[DPMenu] no popup menu: %lu\n", GetLastError());
        return nullptr;
    }
    setCurrentPartitionMenu(menu);
    appendMenuItems(menu);
    appendText(menu, kExitCommand, kExitText);
    return menu;
}

HMENU DPMenu::appendWindowsSubmenu(HMENU menu, UINT flags)
{
    if (!partitionWindowExists())
        return menu;
    setCurrentPartitionMenu(menu);
    const HMENU windows = CreatePopupMenu();
    if (windows != nullptr) {
        appendWindowList(windows, kFirstWindowCommand, (flags & kWithWindowIcons) != 0);
        if (flags & kWithWindowList)
            appendPopup(menu, windows, text(kFindWindowsText));
        else
            DestroyMenu(windows);
    }
    if (flags & kWithLayouts) {
        appendMonitorLayouts(menu, flags);
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    }
    return menu;
}

HMENU DPMenu::appendMenuItems(HMENU menu)
{
    if (!partitionWindowExists())
        return menu;
    setCurrentPartitionMenu(menu);
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    for (int display = 1; display <= monitors; ++display) {
        if (IsCommercialDisplay(static_cast<DWORD>(display)))
            return menu;
    }
    appendPartitionSubmenu(menu);
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return menu;
}

void DPMenu::appendMonitorLayouts(HMENU menu, UINT flags)
{
    if (!partitionWindowExists())
        return;
    const HBITMAP checkMark = (flags & kMarkWithPicture) ? menuCheckPicture(kCheckPicture) : nullptr;
    appendPartitionPart(*this, menu, LayoutListKind{false, true, checkMark});
}

void DPMenu::appendPartitionSubmenu(HMENU menu)
{
    if (!partitionWindowExists())
        return;
    appendPartitionPart(*this, menu, LayoutListKind{true, false, nullptr});
}

void DPMenu::appendWindowList(HMENU menu, UINT firstCommand, bool withIcons)
{
    if (!partitionWindowExists())
        return;
    destroyWindowListBitmaps();
    WindowsMgr* manager = DPMsgDispatcher::process().windows();
    if (manager == nullptr)
        return;
    std::map<HWND, std::wstring> windows;
    manager->listWindows(windows);
    UINT command = firstCommand;
    for (const auto& [window, title] : windows) {
        if (!AppendMenuW(menu, MF_STRING, command, title.c_str())) {
            DebugPrint(L"[DPMenu] window item %u not added: %lu\n", command, GetLastError());
            continue;
        }
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_DATA | MIIM_CHECKMARKS | MIIM_STATE;
        info.fState = 0;
        info.dwItemData = reinterpret_cast<ULONG_PTR>(window);
        SetMenuItemInfoW(menu, command, FALSE, &info);
        if (withIcons) {
            const HBITMAP icon = windowListIcon(window);
            SetMenuItemBitmaps(menu, command, MF_BYCOMMAND, icon, icon);
        }
        ++command;
    }
}

const wchar_t* DPMenu::getMonitorName(std::wstring& name, int monitor)
{
    name.clear();
    if (auto* displays = processPlugin<IDisplay>(kDisplaysPluginId))
        ScreenUtil(displays).displayName(displays->getScreenId(monitor), name);
    return name.c_str();
}

void DPMenu::appendLayoutItem(HMENU menu, UINT commandBase, int layout, UINT position, UINT flags)
{
    if (!partitionWindowExists())
        return;
    for (const LayoutMenuRow* row = kLayoutMenuRows; row->layout != -1; ++row) {
        if (row->layout != layout)
            continue;
        const HBITMAP picture = menuPicture(row->unselectedIcon);
        if (!AppendMenuA(menu, flags | MF_BITMAP, commandBase + row->command, reinterpret_cast<LPCSTR>(picture)))
            DebugPrint(L"[DPMenu] layout %d not added: %lu\n", layout, GetLastError());
        SetMenuItemBitmaps(menu, position, MF_BYPOSITION, nullptr, nullptr);
        return;
    }
}

} // namespace VMK
