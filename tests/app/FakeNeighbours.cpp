/*
 * Stands in for the application's dialog, cookie, resource-text and menu-builder functions during
 * tests, all backed by one process-wide FakeNeighbours that tests script and read. Dialog calls
 * only bump counters, and cookie loads and saves report success. The partition submenu is built
 * from partitionEnabled, partitionMonitors and partitionLayouts at call time, so reset() returns
 * these and DPPluginWindow to their defaults between tests.
 */
#include "FakeNeighbours.h"

#include <DPMenu.h>
#include <PartitionServices.h>
#include <UiServices.h>

namespace test {

FakeNeighbours& FakeNeighbours::get()
{
    // A function-local static, so every caller on any thread shares one instance, created on first
    // use.
    static FakeNeighbours neighbours;
    return neighbours;
}

void FakeNeighbours::reset()
{
    guiShown = 0;
    aboutShown = 0;
    partitionEnabled = false;
    partitionLayouts = 10;
    partitionMonitors.clear();
    VMK::DPPluginWindow = nullptr;
}

} // namespace test

namespace VMK {

std::atomic<HWND> DPPluginWindow{nullptr};

void ShowTintwellGui(HWND)
{
    ++test::FakeNeighbours::get().guiShown;
}

void ShowAboutDialog(HWND)
{
    ++test::FakeNeighbours::get().aboutShown;
}

bool LoadGlobalCookies()
{
    return true;
}

bool SaveGlobalCookies()
{
    return true;
}

bool isPartitionEnabled()
{
    return test::FakeNeighbours::get().partitionEnabled;
}

const wchar_t* LoadResText(UINT id, std::wstring& text)
{
    // The returned pointer aims into the caller's string and stays valid only while that string is
    // unchanged; id 7 gives "Text 7".
    text = L"Text " + std::to_wstring(id);
    return text.c_str();
}

// The tray uses two of the builder's operations; the others add nothing here.
DPMenu::~DPMenu() = default;

HMENU DPMenu::createPopupMenu(HWND)
{
    return nullptr;
}

HMENU DPMenu::appendWindowsSubmenu(HMENU menu, UINT)
{
    return menu;
}

HMENU DPMenu::appendMenuItems(HMENU menu)
{
    return menu;
}

void DPMenu::appendMonitorLayouts(HMENU, UINT) {}

const wchar_t* DPMenu::getMonitorName(std::wstring& name, int)
{
    name.clear();
    return name.c_str();
}

void DPMenu::appendLayoutItem(HMENU, UINT, int, UINT, UINT) {}

void DPMenu::appendWindowList(HMENU menu, UINT firstCommandId, bool)
{
    AppendMenuW(menu, MF_STRING, firstCommandId, L"Window");
}

void DPMenu::appendPartitionSubmenu(HMENU menu)
{
    const test::FakeNeighbours& fake = test::FakeNeighbours::get();
    if (!fake.partitionEnabled) {
        AppendMenuW(menu, MF_STRING, 0x3400, L"Enable");
        return;
    }
    HMENU layouts = CreatePopupMenu();
    UINT monitor = 0;
    for (const std::wstring& name : fake.partitionMonitors) {
        HMENU monitorLayouts = CreatePopupMenu();
        for (int i = 0; i < fake.partitionLayouts; ++i)
            AppendMenuW(monitorLayouts, MF_STRING, 0x3401 + monitor * 0x20 + i, (L"Layout " + std::to_wstring(i)).c_str());
        // With MF_POPUP the item's id argument carries the submenu handle, attaching that popup to
        // its parent.
        AppendMenuW(layouts, MF_POPUP, reinterpret_cast<UINT_PTR>(monitorLayouts), name.c_str());
        ++monitor;
    }
    AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(layouts), L"Layouts");
    AppendMenuW(menu, MF_STRING, 0x3500, L"Identify");
    AppendMenuW(menu, MF_STRING, 0x3501, L"Disable");
}

} // namespace VMK
