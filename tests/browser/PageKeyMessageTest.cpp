// The key messages the bridge makes of the page's key events, as Windows queues them.
#include "support/MachineTest.h"

#include <PageKeyMessage.h>

namespace test {
namespace {

class PageKeyMessageTest : public MachineTest {};

// Each expected lParam follows the Windows keystroke layout: repeat count 1 in the low word, scan
// code in bits 16–23, bit 29 for Alt, bit 30 for a key already down, bit 31 for release; e.g.
// 0xC03F0001 is F5's scan code 0x3F with bits 30 and 31 set.
TEST_F(PageKeyMessageTest, CarryTheScanCodeAndTheStateBitsOfTheUsLayout)
{
    struct Case {
        const char* name;
        browser::PageKey key;
        UINT message;
        DWORD lParam;
    };
    const Case cases[] = {
        {"LetterA", {true, 'A', false, false, false}, WM_KEYDOWN, 0x001E0001},
        {"RightArrowRepeated", {true, VK_RIGHT, true, true, false}, WM_KEYDOWN, 0x414D0001},
        {"F5Released", {false, VK_F5, false, false, false}, WM_KEYUP, 0xC03F0001},
        {"AltF4", {true, 0x73, false, false, true}, WM_SYSKEYDOWN, 0x203E0001},
        {"AltF4Released", {false, 0x73, false, false, true}, WM_SYSKEYUP, 0xE03E0001},
        {"F10", {true, 0x79, false, false, false}, WM_SYSKEYDOWN, 0x00440001},
        {"PlusWithCtrl", {true, VK_OEM_PLUS, false, false, false}, WM_KEYDOWN, 0x000D0001},
    };
    // An arbitrary handle value, only compared with the message's hwnd and never used as a window.
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234));
    for (const Case& c : cases) {
        const MSG message = browser::PageKeyMessage(window, c.key);
        EXPECT_EQ(message.hwnd, window) << c.name;
        EXPECT_EQ(message.message, c.message) << c.name;
        EXPECT_EQ(message.wParam, c.key.virtualKey) << c.name;
        // LPARAM is pointer-sized, so only its low 32 bits are compared with the expected value.
        EXPECT_EQ(static_cast<DWORD>(message.lParam), c.lParam) << c.name;
    }
}

} // namespace
} // namespace test
