// The machine's US English keyboard layout: virtual keys to scan codes and back, and the key
// names Windows shows, extended keys (sent with E0) told apart from the numeric pad's.
#include "support/MachineTest.h"

#include <windows.h>

#include <string>

namespace {

class KeyNamesTest : public test::MachineTest {};

std::wstring nameOf(LONG lParam, int size = 64)
{
    std::wstring buffer(static_cast<size_t>(size), L'#');
    const int length = GetKeyNameTextW(lParam, buffer.data(), size);
    return buffer.substr(0, static_cast<size_t>(length));
}

TEST_F(KeyNamesTest, KeysAreNamedAsTheLayoutNamesThem)
{
    const struct {
        UINT virtualKey;
        UINT scanCode;
        const wchar_t* extendedName;
        const wchar_t* plainName;
    } cases[] = {
        {'P', 0x19, L"", L"P"},
        {'7', 0x08, L"", L"7"},
        {VK_RIGHT, 0x4D, L"Right", L"Num 6"},
        {VK_INSERT, 0x52, L"Insert", L"Num 0"},
        {VK_DELETE, 0x53, L"Delete", L"Num Del"},
        {VK_PRIOR, 0x49, L"Page Up", L"Num 9"},
        {VK_DIVIDE, 0x35, L"Num /", L"/"},
        {VK_NUMLOCK, 0x45, L"Num Lock", L"Pause"},
        {VK_F1 + 4, 0x3F, L"", L"F5"},
        {VK_F12, 0x58, L"", L"F12"},
        {VK_OEM_MINUS, 0x0C, L"", L"-"},
        {VK_RSHIFT, 0x36, L"", L"Right Shift"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plainName);
        const UINT scanCode = MapVirtualKeyW(c.virtualKey, MAPVK_VK_TO_VSC);
        EXPECT_EQ(scanCode, c.scanCode);
        EXPECT_EQ(nameOf(static_cast<LONG>(scanCode << 16)), c.plainName);
        EXPECT_EQ(nameOf(static_cast<LONG>((scanCode | 0x100) << 16)), c.extendedName);
    }
}

TEST_F(KeyNamesTest, ScanCodesMapBackAndExtendedKeysCarryTheirPrefix)
{
    EXPECT_EQ(MapVirtualKeyW(VK_RIGHT, MAPVK_VK_TO_VSC_EX), 0xE04Du);
    EXPECT_EQ(MapVirtualKeyW('P', MAPVK_VK_TO_VSC_EX), 0x19u);
    EXPECT_EQ(MapVirtualKeyW(0x19, MAPVK_VSC_TO_VK), static_cast<UINT>('P'));
    // Without _EX left and right keys are one; with it, they are told apart.
    EXPECT_EQ(MapVirtualKeyW(0x36, MAPVK_VSC_TO_VK), static_cast<UINT>(VK_SHIFT));
    EXPECT_EQ(MapVirtualKeyW(0x36, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RSHIFT));
    EXPECT_EQ(MapVirtualKeyW(0xE04D, MAPVK_VSC_TO_VK_EX), static_cast<UINT>(VK_RIGHT));
    EXPECT_EQ(MapVirtualKeyW('a' - 'a' + 'A', MAPVK_VK_TO_CHAR), static_cast<UINT>('A'));
    EXPECT_EQ(MapVirtualKeyW(0xFF, MAPVK_VK_TO_VSC), 0u);
}

TEST_F(KeyNamesTest, NamesFitTheBufferAndMayIgnoreTheSide)
{
    // Bit 25: no difference between left and right keys.
    EXPECT_EQ(nameOf(static_cast<LONG>((0x36u << 16) | (1u << 25))), L"Shift");
    EXPECT_EQ(nameOf(static_cast<LONG>((0x11Du << 16) | (1u << 25))), L"Ctrl");
    // Cut to the buffer, always terminated.
    wchar_t small[3] = {L'#', L'#', L'#'};
    EXPECT_EQ(GetKeyNameTextW(static_cast<LONG>(0x152u << 16), small, 3), 2);
    EXPECT_EQ(std::wstring(small), L"In");
    EXPECT_EQ(GetKeyNameTextW(static_cast<LONG>(0x152u << 16), small, 0), 0);
    // A code the layout does not name.
    EXPECT_EQ(nameOf(static_cast<LONG>(0x17Fu << 16)), L"");
}

} // namespace
