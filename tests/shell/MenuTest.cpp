// Menus: building them, finding items by command and position, and changing them.
#include "support/MachineTest.h"

#include <windows.h>

#include <functional>
#include <string>

namespace {

class MenuTest : public test::MachineTest {
protected:
    // A tray-like menu: two links, a separator, one popup per display with colour modes, Exit.
    void SetUp() override
    {
        // Six top-level items: two commands, a separator, two display popups and Exit. Mode
        // commands keep the mode in the low word and the display in the high word, so
        // MAKELONG(1025, 1) is 1025 + 65,536 = 66,561.
        menu = CreatePopupMenu();
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 3248, L"Technical Support"));
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 3249, L"Check for Update"));
        ASSERT_TRUE(AppendMenuW(menu, MF_SEPARATOR, 0, nullptr));
        for (int display = 1; display <= 2; ++display) {
            HMENU modes = CreatePopupMenu();
            ASSERT_TRUE(AppendMenuW(modes, MF_STRING, MAKELONG(1025, display), L"sRGB"));
            ASSERT_TRUE(AppendMenuW(modes, MF_STRING | MF_CHECKED, MAKELONG(1026, display), L"FPS"));
            ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(modes),
                                    display == 1 ? L"Display 1" : L"Display 2"));
            // The popup handles are kept so tests can check them directly and see whether they
            // were destroyed.
            displays[display - 1] = modes;
        }
        ASSERT_TRUE(AppendMenuW(menu, MF_STRING, 3247, L"Exit"));
    }
    // Destroying the top menu also takes with it every submenu it still holds; the modify test has
    // already detached or destroyed some of them.
    void TearDown() override { DestroyMenu(menu); }

    std::wstring text(HMENU of, UINT item, UINT flags)
    {
        // Reads at most 63 characters plus the terminator.
        wchar_t buffer[64] = L"?";
        GetMenuStringW(of, item, buffer, 64, flags);
        return buffer;
    }

    HMENU menu = nullptr;
    HMENU displays[2] = {};
};

TEST_F(MenuTest, ReadsBackByPositionAndByCommandThroughSubmenus)
{
    EXPECT_EQ(GetMenuItemCount(menu), 6);
    EXPECT_EQ(GetMenuItemID(menu, 1), 3249u);
    // Positions 3 and 4 are the Display 1 and Display 2 popups; 0 is a plain command and has no
    // submenu.
    EXPECT_EQ(GetMenuItemID(menu, 3), static_cast<UINT>(-1)); // a popup has no command
    EXPECT_EQ(GetSubMenu(menu, 4), displays[1]);
    EXPECT_EQ(GetSubMenu(menu, 0), nullptr);
    EXPECT_EQ(text(menu, 4, MF_BYPOSITION), L"Display 2");
    EXPECT_EQ(text(menu, 3247, MF_BYCOMMAND), L"Exit");
    // With a null buffer, GetMenuStringW returns the text length: 4 for "Exit".
    EXPECT_EQ(GetMenuStringW(menu, 3247, nullptr, 0, MF_BYCOMMAND), 4);

    // By command, the search reaches into the submenus.
    const UINT secondFps = MAKELONG(1026, 2);
    EXPECT_EQ(text(menu, secondFps, MF_BYCOMMAND), L"FPS");
    // CheckMenuItem and EnableMenuItem return the item's previous state, so the first call reports
    // MF_CHECKED and the two enable calls report each other's state.
    EXPECT_EQ(CheckMenuItem(menu, secondFps, MF_BYCOMMAND | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
    // Only display 2's FPS item was cleared; display 1 shares the label but has a different
    // command.
    EXPECT_EQ(GetMenuState(displays[1], 1, MF_BYPOSITION) & MF_CHECKED, 0u);
    EXPECT_EQ(GetMenuState(displays[0], 1, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(EnableMenuItem(menu, 3249, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 3249, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    // For a popup, GetMenuState puts the submenu's item count in the high byte: 2 items give 2 <<
    // 8 = 0x200, combined with MF_POPUP.
    EXPECT_EQ(GetMenuState(menu, 4, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (2 << 8)));
}

TEST_F(MenuTest, ModifyDeleteAndRemoveTreatSubmenusAsWindowsDoes)
{
    // Relabelling rewrites an item as a plain string item.
    ASSERT_TRUE(ModifyMenuW(menu, 0, MF_BYPOSITION | MF_STRING, 3248, L"Tilewise"));
    EXPECT_EQ(text(menu, 0, MF_BYPOSITION), L"Tilewise");

    // Removing a popup item keeps its menu; deleting one destroys it.
    ASSERT_TRUE(RemoveMenu(menu, 3, MF_BYPOSITION));
    EXPECT_TRUE(IsMenu(displays[0]));
    ASSERT_TRUE(DeleteMenu(menu, 3, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(displays[1]));
    EXPECT_EQ(GetMenuItemCount(menu), 4);
    // Replacing a popup item destroys the submenu it opened.
    HMENU spare = CreatePopupMenu();
    ASSERT_TRUE(AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(spare), L"Spare"));
    // With 4 items left, Spare is appended at position 4; rewriting it as a string item destroys
    // its submenu.
    ASSERT_TRUE(ModifyMenuW(menu, 4, MF_BYPOSITION | MF_STRING, 1, L"Plain"));
    EXPECT_FALSE(IsMenu(spare));

    // Destroying a menu destroys the submenus it still holds.
    HMENU outer = CreatePopupMenu();
    // displays[0] was detached and still alive, so outer can adopt it, and destroying outer
    // destroys it too.
    ASSERT_TRUE(AppendMenuW(outer, MF_POPUP, reinterpret_cast<UINT_PTR>(displays[0]), L"Display 1"));
    ASSERT_TRUE(DestroyMenu(outer));
    EXPECT_FALSE(IsMenu(displays[0]));
    EXPECT_FALSE(DestroyMenu(outer));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

TEST_F(MenuTest, ItemInfoReadsAndWritesTheFieldsItNames)
{
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3248, FALSE, &info));
    // With no buffer, cch receives the text length: 17 for "Technical Support".
    EXPECT_EQ(info.cch, 17u); // no buffer: the length
    wchar_t shortBuffer[6];
    info.dwTypeData = shortBuffer;
    // A 6-character buffer gets 5 characters plus the terminator, and cch reports the 5 copied.
    info.cch = 6;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 3248, FALSE, &info));
    EXPECT_STREQ(shortBuffer, L"Techn");
    EXPECT_EQ(info.cch, 5u);

    MENUITEMINFOW change{};
    change.cbSize = sizeof change;
    change.fMask = MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_STRING;
    change.fState = MFS_CHECKED | MFS_DEFAULT;
    change.wID = 4000;
    change.dwItemData = 0x1234;
    change.dwTypeData = const_cast<LPWSTR>(L"About");
    // TRUE selects by position, so "Check for Update" at position 1 gets the new state, id, data
    // and text; the read below then finds it by the new command 4000.
    ASSERT_TRUE(SetMenuItemInfoW(menu, 1, TRUE, &change));
    MENUITEMINFOW read{};
    read.cbSize = sizeof read;
    read.fMask = MIIM_STATE | MIIM_ID | MIIM_DATA | MIIM_FTYPE | MIIM_SUBMENU;
    ASSERT_TRUE(GetMenuItemInfoW(menu, 4000, FALSE, &read));
    EXPECT_EQ(read.fState, static_cast<UINT>(MFS_CHECKED | MFS_DEFAULT));
    EXPECT_EQ(read.wID, 4000u);
    EXPECT_EQ(read.dwItemData, 0x1234u);
    EXPECT_EQ(read.fType, static_cast<UINT>(MFT_STRING));
    EXPECT_EQ(read.hSubMenu, nullptr);
    EXPECT_EQ(text(menu, 1, MF_BYPOSITION), L"About");

    // Inserted by command: before that item, in the submenu that holds it.
    MENUITEMINFOW added{};
    added.cbSize = sizeof added;
    added.fMask = MIIM_ID | MIIM_STRING;
    added.wID = MAKELONG(1040, 2);
    added.dwTypeData = const_cast<LPWSTR>(L"MOBA");
    // Inserting by command places the new item before MAKELONG(1026, 2) inside displays[1], at
    // position 1, which brings that submenu to 3 items.
    ASSERT_TRUE(InsertMenuItemW(menu, MAKELONG(1026, 2), FALSE, &added));
    EXPECT_EQ(GetMenuItemID(displays[1], 1), static_cast<UINT>(MAKELONG(1040, 2)));
    EXPECT_EQ(GetMenuItemCount(displays[1]), 3);
}

TEST_F(MenuTest, RefusesBadHandlesMissingItemsAndLoops)
{
    MENUITEMINFOW badSize{};
    // 12 is not the size of any known MENUITEMINFOW layout.
    badSize.cbSize = 12;
    badSize.fMask = MIIM_ID;
    const HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);

    struct Case {
        const char* what;
        std::function<BOOL()> call;
        DWORD error;
    };
    const Case cases[] = {
        {"append to a destroyed menu", [&] { return AppendMenuW(gone, MF_STRING, 1, L"x"); }, ERROR_INVALID_MENU_HANDLE},
        {"delete a missing command", [&] { return DeleteMenu(menu, 9999, MF_BYCOMMAND); }, ERROR_MENU_ITEM_NOT_FOUND},
        {"modify past the end", [&] { return ModifyMenuW(menu, 6, MF_BYPOSITION, 1, L"x"); }, ERROR_MENU_ITEM_NOT_FOUND},
        {"item info of a wrong size", [&] { return GetMenuItemInfoW(menu, 0, TRUE, &badSize); }, ERROR_INVALID_PARAMETER},
        {"a menu inside itself",
         [&] { return AppendMenuW(displays[0], MF_POPUP, reinterpret_cast<UINT_PTR>(menu), L"Loop"); },
         ERROR_INVALID_MENU_HANDLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the error first keeps a stale code from a previous case from passing the check.
        SetLastError(0);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(GetLastError(), c.error);
    }
    // Calls that return a state rather than BOOL report a missing item or a dead handle as -1.
    EXPECT_EQ(CheckMenuItem(menu, 9999, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
    EXPECT_EQ(EnableMenuItem(menu, 9999, MF_BYCOMMAND), -1);
    EXPECT_EQ(GetMenuItemCount(gone), -1);
    EXPECT_EQ(GetMenuItemCount(displays[0]), 2); // the loop was not made
}

} // namespace
