/*
 * Builds the tray's popup menu afresh on each call to build, which first destroys the menu made
 * before. The menu holds the partition's items, their brand labels and trimmed layouts, the
 * support and update links, each display's colour modes, then About and Exit. m_menu, m_windowList
 * and m_partitionSubmenu live from one build until the next destroy, and destroy also unregisters
 * the menu from the partition while it is still the registered one. Labels come from the resource
 * module through text, falling back to the English table below.
 */
#include "TrayMenu.h"

#include "ColourModeMenus.h"

#include <DPMenu.h>
#include <DebugPrint.h>
#include <LanguageLibrary.h>
#include <PartitionServices.h>

#include <array>
#include <cwchar>

namespace VMK {
namespace {

// The first command id of the partition's window list.
constexpr UINT kFirstWindowListCommand = 13712;
// Layouts past the fourth that the two small models lack, and how many there are.
constexpr int kFirstTrimmedLayout = 4;
// With the first at position 4, up to six items (positions 4 to 9) are removed; fewer when the
// menu ends sooner.
constexpr int kTrimmedLayouts = 6;

struct ProgramText {
    UINT id;
    const wchar_t* text;
};

// The program's own (English) strings; a language library supplies translations.
constexpr std::array<ProgramText, 18> kProgramTexts{{
    {103, L"Exit"}, {104, L"About"}, {110, L"Check for Update"}, {111, L"Technical Support"},
    {119, L"sRGB"}, {121, L"Standard"}, {122, L"Scenery"}, {123, L"Reading"}, {124, L"Darkroom"},
    {125, L"User"}, {130, L"Racing"}, {131, L"FPS"}, {132, L"RTS/RPG"}, {133, L"Cinema"},
    {140, L"Theater"}, {141, L"Night View"}, {142, L"Game"}, {143, L"MOBA"},
}};

bool namesSmallModel(const std::wstring& text)
{
    return text.find(L"JYT48D") != std::wstring::npos || text.find(L"JYT42D") != std::wstring::npos;
}

std::wstring itemText(HMENU menu, int position)
{
    wchar_t buffer[256] = {};
    // A result of zero or less means no such item or no text, which reads as an empty string;
    // longer text is cut to 255 characters.
    if (GetMenuStringW(menu, static_cast<UINT>(position), buffer, 256, MF_BYPOSITION) <= 0)
        return {};
    return buffer;
}

void deleteTrimmedLayouts(HMENU menu)
{
    // Each deletion is at position 4, so the next layout moves into that place. The loop stops at
    // 4 items or after a failed deletion. Example: 12 items lose six and keep 6, while 7 items
    // lose three and keep 4.
    for (int i = 0; i < kTrimmedLayouts && GetMenuItemCount(menu) > kFirstTrimmedLayout; ++i) {
        if (!DeleteMenu(menu, kFirstTrimmedLayout, MF_BYPOSITION))
            break;
    }
}

} // namespace

TrayMenu::TrayMenu() = default;

TrayMenu::~TrayMenu()
{
    destroy();
}

std::wstring TrayMenu::text(UINT id) const
{
    // Held while the text is copied: the language may change meanwhile on another thread.
    const ResourceModuleHold resources;
    const wchar_t* resource = nullptr;
    // With a buffer length of 0, LoadStringW stores a read-only pointer into the resource and
    // answers the length. That text has no terminating null, so the length bounds the copy.
    const int length = LoadStringW(resources.module(), id, reinterpret_cast<LPWSTR>(&resource), 0);
    if (length > 0 && resource)
        return std::wstring(resource, static_cast<size_t>(length));
    // Ids missing from the resources fall back to the English table; an id in neither gives an
    // empty label.
    for (const ProgramText& entry : kProgramTexts) {
        if (entry.id == id)
            return entry.text;
    }
    return {};
}

void TrayMenu::destroy()
{
    // Clears the partition's registration only when this menu is still the registered one, so a
    // later registration is left alone.
    if (m_menu && currentPartitionMenu() == m_menu)
        setCurrentPartitionMenu(nullptr);
    // DestroyMenu also frees m_menu's submenus, the partition's and the colour-mode popups among
    // them, which is why m_partitionSubmenu is only forgotten.
    for (HMENU* menu : {&m_menu, &m_windowList}) {
        if (*menu && !DestroyMenu(*menu))
            DebugPrint(L"[TrayMenu] a menu could not be destroyed: %lu\n", GetLastError());
        *menu = nullptr;
    }
    m_partitionSubmenu = nullptr;
}

void TrayMenu::append(HMENU menu, UINT flags, UINT_PTR id, const std::wstring& text)
{
    // A failed append is only logged; the menu is still shown without that item.
    if (!AppendMenuW(menu, flags, id, text.c_str()))
        DebugPrint(L"[TrayMenu] item %u not added: %lu\n", static_cast<unsigned>(id), GetLastError());
}

HMENU TrayMenu::build(const TrayMenuFacts& facts, bool taskTrayMenu)
{
    // Any handle returned by an earlier build is invalid after this.
    destroy();
    m_menu = CreatePopupMenu();
    if (!m_menu) {
        DebugPrint(L"[TrayMenu] no popup menu: %lu\n", GetLastError());
        return nullptr;
    }
    const int partitionItems = appendPartitionPart(facts);
    if (taskTrayMenu) {
        // Brand labels need a brand monitor, a current monitor that is not commercial, and at
        // least one item added by the partition.
        const bool brandPresent = facts.brandMonitorCount > 0 && !facts.currentIsCommercial;
        if (brandPresent && partitionItems > 0) {
            const bool enabled = isPartitionEnabled();
            relabelPartitionItems(partitionItems, enabled);
            // Layouts are trimmed only while the partition is enabled.
            if (enabled)
                trimModelLayouts(facts);
        }
        // Support and update need only a brand monitor, even when the current monitor is
        // commercial.
        if (facts.brandMonitorCount > 0) {
            append(m_menu, MF_STRING, kCommandSupport, text(111));
            append(m_menu, MF_STRING, kCommandUpgrade, text(110));
        }
        appendColourModes(facts);
        append(m_menu, MF_STRING, kCommandAbout, text(104));
    }
    // Exit is added with or without the tray setting, so without it the menu holds just the
    // partition's part and Exit.
    append(m_menu, MF_STRING, kCommandExit, text(103));
    return m_menu;
}

int TrayMenu::appendPartitionPart(const TrayMenuFacts& facts)
{
    // Nothing is added, and 0 is returned, without brand monitors, on a commercial current
    // monitor, or without DPPluginWindow.
    if (facts.brandMonitorCount <= 0 || facts.currentIsCommercial || !DPPluginWindow)
        return 0;
    // The partition's window-list commands look for their items in the menu shown.
    setCurrentPartitionMenu(m_menu);
    DPMenu partitionMenu;
    m_windowList = CreatePopupMenu();
    if (m_windowList)
        partitionMenu.appendWindowList(m_windowList, kFirstWindowListCommand, true);
    // The window list is already filled here; a commercial monitor only skips the submenu, and the
    // answer is still 0.
    if (facts.anyMonitorCommercial)
        return 0;
    // Comparing counts before and after isolates the partition's items. Example: 0 before and 3
    // after, with a popup at position 1, makes that popup m_partitionSubmenu.
    const int before = GetMenuItemCount(m_menu);
    partitionMenu.appendPartitionSubmenu(m_menu);
    const int added = GetMenuItemCount(m_menu) - before;
    for (int position = before; position < before + added; ++position) {
        if (HMENU submenu = GetSubMenu(m_menu, position)) {
            m_partitionSubmenu = submenu;
            break;
        }
    }
    // The separator is left out of the answer, so relabelling touches only the partition's own
    // items, which start at position 0 in the fresh menu.
    append(m_menu, MF_SEPARATOR, 0, L"");
    return added;
}

void TrayMenu::relabelPartitionItems(int added, bool partitionEnabled)
{
    // Only the text changes: the partition's submenu and command ids stay as it made them.
    const std::array<UINT, 3> enabledTexts{106, 107, 108};
    const std::array<UINT, 1> disabledTexts{109};
    const UINT* ids = partitionEnabled ? enabledTexts.data() : disabledTexts.data();
    // Enabled relabels at most the first three items, disabled at most the first one. Example: 2
    // added items with the partition enabled get texts 106 and 107.
    const int count = std::min<int>(added, partitionEnabled ? 3 : 1);
    for (int position = 0; position < count; ++position) {
        std::wstring label;
        LoadResText(ids[position], label);
        // A missing string keeps the partition's own label for that item.
        if (label.empty())
            continue;
        MENUITEMINFOW info{};
        info.cbSize = sizeof(info);
        info.fMask = MIIM_STRING;
        info.dwTypeData = label.data();
        if (!SetMenuItemInfoW(m_menu, static_cast<UINT>(position), TRUE, &info))
            DebugPrint(L"[TrayMenu] partition item %d not relabelled: %lu\n", position, GetLastError());
    }
}

void TrayMenu::trimModelLayouts(const TrayMenuFacts& facts)
{
    if (!m_partitionSubmenu)
        return;
    const int monitors = GetSystemMetrics(SM_CMONITORS);
    const bool rememberedSmallModel = !facts.rememberedModelName.empty() && namesSmallModel(facts.rememberedModelName);
    // With one monitor and a remembered small model, the partition submenu holds the layouts
    // itself and is trimmed directly.
    if (monitors == 1 && rememberedSmallModel) {
        deleteTrimmedLayouts(m_partitionSubmenu);
        return;
    }
    const int items = GetMenuItemCount(m_partitionSubmenu);
    // Only items below the monitor count are checked, each trimmed in its own submenu when its
    // text names a small model. Example: 2 monitors and 5 items check items 0 and 1.
    for (int i = 0; i < monitors && i < items; ++i) {
        if (!namesSmallModel(itemText(m_partitionSubmenu, i)))
            continue;
        if (HMENU monitorMenu = GetSubMenu(m_partitionSubmenu, i))
            deleteTrimmedLayouts(monitorMenu);
    }
}

void TrayMenu::appendColourModes(const TrayMenuFacts& facts)
{
    // No colour-mode section without listed displays or without brand monitors.
    if (facts.colourModeDisplays.empty() || facts.brandMonitorCount <= 0)
        return;
    append(m_menu, MF_SEPARATOR, 0, L"");
    // A single display puts its modes straight into the menu; several get one named popup each.
    // HDR displays still count in size but add nothing, so a lone HDR display leaves just the two
    // separators.
    const bool single = facts.colourModeDisplays.size() == 1;
    for (const ColourModeDisplay& display : facts.colourModeDisplays) {
        if (display.hdrOn)
            continue;
        if (single) {
            appendColourModesOf(m_menu, display);
            continue;
        }
        HMENU popup = CreatePopupMenu();
        if (!popup) {
            DebugPrint(L"[TrayMenu] no popup for display %d: %lu\n", display.index, GetLastError());
            continue;
        }
        appendColourModesOf(popup, display);
        // The popup is destroyed here on failure because the menu does not own it yet; once
        // appended, destroy frees it with m_menu.
        if (!AppendMenuW(m_menu, MF_POPUP, reinterpret_cast<UINT_PTR>(popup), display.name.c_str())) {
            DebugPrint(L"[TrayMenu] popup of display %d not added: %lu\n", display.index, GetLastError());
            DestroyMenu(popup);
        }
    }
    append(m_menu, MF_SEPARATOR, 0, L"");
}

void TrayMenu::appendColourModesOf(HMENU target, const ColourModeDisplay& display)
{
    auto add = [&](const ColourModeMenuEntry& entry) {
        // The display index goes in the high 16 bits and the entry's command in the low bits.
        // Example: index 2 with command 5 gives 0x20005.
        const UINT_PTR command = (static_cast<UINT_PTR>(display.index) << 16) | entry.command;
        // Checked only when the display's current mode is known and equals the entry's value; an
        // unknown mode leaves every item unchecked.
        const bool checked = display.currentMode && *display.currentMode == entry.value;
        append(target, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), command, text(entry.textId));
    };
    // Commercial displays get only the commercial list; others get the standard list, plus the
    // MOBA entry when it is supported.
    if (display.commercial) {
        for (const ColourModeMenuEntry& entry : kCommercialMenuModes)
            add(entry);
        return;
    }
    for (const ColourModeMenuEntry& entry : kStandardMenuModes)
        add(entry);
    if (display.mobaSupported)
        add(kMobaMenuMode);
}

} // namespace VMK
