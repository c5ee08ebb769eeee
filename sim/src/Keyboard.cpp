/*
 * Maps between virtual keys, scan codes, key names and typed characters for a US English layout
 * held in a constant table. Lookups scan the table linearly. From a virtual key they take the
 * first row with that key; from a scan code they take the first row with that code and extended
 * flag, trying the named-only keys last. The extended flag is what tells apart keys that share a
 * code, such as Insert and Num 0.
 */
#include "sim/Keyboard.h"


namespace sim {
namespace {

// One key of the layout. Several virtual keys may share a scan code (Shift and Left Shift);
// the first row of a code is the one a scan code maps back to.
struct Key {
    // Zero in a row means the key has no virtual key of its own, and virtualKeyOf then reports
    // nullopt.
    uint32_t virtualKey;
    // Not unique on its own: 0x1D is Ctrl, and with extended set it is Right Ctrl.
    uint8_t scanCode;
    // Set for keys whose scan code comes with the extended prefix, such as the arrows and Right
    // Alt.
    bool extended;
    // The text keyName returns. Some names repeat; for example, the backslash name is shared by
    // 0xDC and 0xE2.
    const wchar_t* name;
    // Zero when the key types nothing. Letters give upper case, and the number pad gives the same
    // digits as the top row.
    wchar_t character;
};

// Row order decides reverse lookups. Row 0x10 precedes row 0xA0 on code 0x2A, so that code maps to
// 0x10; likewise 0x1D maps to 0x11 and 0x38 to 0x12.
constexpr Key kUsEnglish[] = {
    {0x08, 0x0E, false, L"Backspace", L'\b'},
    {0x09, 0x0F, false, L"Tab", L'\t'},
    {0x0D, 0x1C, false, L"Enter", L'\r'},
    {0x10, 0x2A, false, L"Shift", 0},
    {0x11, 0x1D, false, L"Ctrl", 0},
    {0x12, 0x38, false, L"Alt", 0},
    {0x13, 0x45, false, L"Pause", 0},
    {0x14, 0x3A, false, L"Caps Lock", 0},
    {0x1B, 0x01, false, L"Esc", 0x1B},
    {0x20, 0x39, false, L"Space", L' '},
    {0x21, 0x49, true, L"Page Up", 0},
    {0x22, 0x51, true, L"Page Down", 0},
    {0x23, 0x4F, true, L"End", 0},
    {0x24, 0x47, true, L"Home", 0},
    {0x25, 0x4B, true, L"Left", 0},
    {0x26, 0x48, true, L"Up", 0},
    {0x27, 0x4D, true, L"Right", 0},
    {0x28, 0x50, true, L"Down", 0},
    {0x2C, 0x54, false, L"Sys Req", 0},
    {0x2D, 0x52, true, L"Insert", 0},
    {0x2E, 0x53, true, L"Delete", 0},
    {'0', 0x0B, false, L"0", L'0'},
    {'1', 0x02, false, L"1", L'1'},
    {'2', 0x03, false, L"2", L'2'},
    {'3', 0x04, false, L"3", L'3'},
    {'4', 0x05, false, L"4", L'4'},
    {'5', 0x06, false, L"5", L'5'},
    {'6', 0x07, false, L"6", L'6'},
    {'7', 0x08, false, L"7", L'7'},
    {'8', 0x09, false, L"8", L'8'},
    {'9', 0x0A, false, L"9", L'9'},
    {'A', 0x1E, false, L"A", L'A'},
    {'B', 0x30, false, L"B", L'B'},
    {'C', 0x2E, false, L"C", L'C'},
    {'D', 0x20, false, L"D", L'D'},
    {'E', 0x12, false, L"E", L'E'},
    {'F', 0x21, false, L"F", L'F'},
    {'G', 0x22, false, L"G", L'G'},
    {'H', 0x23, false, L"H", L'H'},
    {'I', 0x17, false, L"I", L'I'},
    {'J', 0x24, false, L"J", L'J'},
    {'K', 0x25, false, L"K", L'K'},
    {'L', 0x26, false, L"L", L'L'},
    {'M', 0x32, false, L"M", L'M'},
    {'N', 0x31, false, L"N", L'N'},
    {'O', 0x18, false, L"O", L'O'},
    {'P', 0x19, false, L"P", L'P'},
    {'Q', 0x10, false, L"Q", L'Q'},
    {'R', 0x13, false, L"R", L'R'},
    {'S', 0x1F, false, L"S", L'S'},
    {'T', 0x14, false, L"T", L'T'},
    {'U', 0x16, false, L"U", L'U'},
    {'V', 0x2F, false, L"V", L'V'},
    {'W', 0x11, false, L"W", L'W'},
    {'X', 0x2D, false, L"X", L'X'},
    {'Y', 0x15, false, L"Y", L'Y'},
    {'Z', 0x2C, false, L"Z", L'Z'},
    {0x5B, 0x5B, true, L"Left Windows", 0},
    {0x5C, 0x5C, true, L"Right Windows", 0},
    {0x5D, 0x5D, true, L"Application", 0},
    {0x60, 0x52, false, L"Num 0", L'0'},
    {0x61, 0x4F, false, L"Num 1", L'1'},
    {0x62, 0x50, false, L"Num 2", L'2'},
    {0x63, 0x51, false, L"Num 3", L'3'},
    {0x64, 0x4B, false, L"Num 4", L'4'},
    {0x65, 0x4C, false, L"Num 5", L'5'},
    {0x66, 0x4D, false, L"Num 6", L'6'},
    {0x67, 0x47, false, L"Num 7", L'7'},
    {0x68, 0x48, false, L"Num 8", L'8'},
    {0x69, 0x49, false, L"Num 9", L'9'},
    {0x6A, 0x37, false, L"Num *", L'*'},
    {0x6B, 0x4E, false, L"Num +", L'+'},
    {0x6D, 0x4A, false, L"Num -", L'-'},
    {0x6E, 0x53, false, L"Num Del", L'.'},
    {0x6F, 0x35, true, L"Num /", L'/'},
    {0x70, 0x3B, false, L"F1", 0},
    {0x71, 0x3C, false, L"F2", 0},
    {0x72, 0x3D, false, L"F3", 0},
    {0x73, 0x3E, false, L"F4", 0},
    {0x74, 0x3F, false, L"F5", 0},
    {0x75, 0x40, false, L"F6", 0},
    {0x76, 0x41, false, L"F7", 0},
    {0x77, 0x42, false, L"F8", 0},
    {0x78, 0x43, false, L"F9", 0},
    {0x79, 0x44, false, L"F10", 0},
    {0x7A, 0x57, false, L"F11", 0},
    {0x7B, 0x58, false, L"F12", 0},
    {0x7C, 0x64, false, L"F13", 0},
    {0x7D, 0x65, false, L"F14", 0},
    {0x7E, 0x66, false, L"F15", 0},
    {0x7F, 0x67, false, L"F16", 0},
    {0x80, 0x68, false, L"F17", 0},
    {0x81, 0x69, false, L"F18", 0},
    {0x82, 0x6A, false, L"F19", 0},
    {0x83, 0x6B, false, L"F20", 0},
    {0x84, 0x6C, false, L"F21", 0},
    {0x85, 0x6D, false, L"F22", 0},
    {0x86, 0x6E, false, L"F23", 0},
    {0x87, 0x76, false, L"F24", 0},
    {0x90, 0x45, true, L"Num Lock", 0},
    {0x91, 0x46, false, L"Scroll Lock", 0},
    {0xA0, 0x2A, false, L"Shift", 0},
    {0xA1, 0x36, false, L"Right Shift", 0},
    {0xA2, 0x1D, false, L"Ctrl", 0},
    {0xA3, 0x1D, true, L"Right Ctrl", 0},
    {0xA4, 0x38, false, L"Alt", 0},
    {0xA5, 0x38, true, L"Right Alt", 0},
    {0xBA, 0x27, false, L";", L';'},
    {0xBB, 0x0D, false, L"=", L'='},
    {0xBC, 0x33, false, L",", L','},
    {0xBD, 0x0C, false, L"-", L'-'},
    {0xBE, 0x34, false, L".", L'.'},
    {0xBF, 0x35, false, L"/", L'/'},
    {0xC0, 0x29, false, L"`", L'`'},
    {0xDB, 0x1A, false, L"[", L'['},
    {0xDC, 0x2B, false, L"\\", L'\\'},
    {0xDD, 0x1B, false, L"]", L']'},
    {0xDE, 0x28, false, L"'", L'\''},
    {0xE2, 0x56, false, L"\\", L'\\'},
};

// Keys the layout names although no virtual key of its own sends them this way.
constexpr Key kNamedOnly[] = {
    {0, 0x1C, true, L"Num Enter", 0},  {0, 0x37, true, L"Prnt Scrn", 0}, {0, 0x46, true, L"Break", 0},
    {0, 0x54, true, L"<00>", 0},       {0, 0x56, true, L"Help", 0},
};

// The first match wins; returns nullptr when the layout lacks the key.
const Key* byVirtualKey(uint32_t virtualKey)
{
    for (const Key& key : kUsEnglish)
        if (key.virtualKey == virtualKey)
            return &key;
    return nullptr;
}

// Main-table rows come first, so a named-only key is found only for a code and flag that no main
// row uses, as with extended 0x1C.
const Key* byScanCode(uint8_t scanCode, bool extended)
{
    for (const Key& key : kUsEnglish)
        if (key.scanCode == scanCode && key.extended == extended)
            return &key;
    for (const Key& key : kNamedOnly)
        if (key.scanCode == scanCode && key.extended == extended)
            return &key;
    return nullptr;
}

} // namespace

// Right Ctrl (0xA3) gives 0x1D, like Ctrl; isExtended is what separates them.
std::optional<uint8_t> Keyboard::scanCodeOf(uint32_t virtualKey) const
{
    const Key* key = byVirtualKey(virtualKey);
    if (!key)
        return std::nullopt;
    return key->scanCode;
}

bool Keyboard::isExtended(uint32_t virtualKey) const
{
    const Key* key = byVirtualKey(virtualKey);
    return key && key->extended;
}

// Example: code 0x1C with extended set names Num Enter but yields nullopt here, because that row's
// virtual key is 0. Without extended it yields Enter, 0x0D.
std::optional<uint32_t> Keyboard::virtualKeyOf(uint8_t scanCode, bool extended) const
{
    const Key* key = byScanCode(scanCode, extended);
    if (!key || key->virtualKey == 0)
        return std::nullopt;
    return key->virtualKey;
}

// No Shift or Caps Lock state is applied, so 'A' always gives upper case. Unknown keys give 0.
wchar_t Keyboard::characterOf(uint32_t virtualKey) const
{
    const Key* key = byVirtualKey(virtualKey);
    return key ? key->character : 0;
}

// A code and flag pair that is not in the layout gives an empty name.
std::wstring Keyboard::keyName(uint8_t scanCode, bool extended) const
{
    const Key* key = byScanCode(scanCode, extended);
    return key ? key->name : L"";
}

} // namespace sim
