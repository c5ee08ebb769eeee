// The editor's tip: its text cut into lines, its size from the machine's fixed font (cells of 8 x
// 16 pixels), its place beside the cursor or flipped away from the owner's edges, and hiding on
// its ten-second timer or a click.
#include <DPTipWindow.h>
#include <TipText.h>

#include "support/MachineTest.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace {

using Lines = std::vector<std::wstring>;

const wchar_t* const kInstructions = L"First left click creates a horizontal boundary line\nSecond left rotates to "
                                     L"vertical boundary line\nThird left click deletes the boundary line.\n";

TEST(TipTextTest, SplitsOnNewLinesElseOnEncodedNewLinesWithinTheTable)
{
    const std::wstring longLine(400, L'x');
    std::wstring elevenLines;
    for (int i = 0; i < 11; ++i)
        elevenLines += std::to_wstring(i) + L"\n";
    struct Case {
        std::wstring text;
        Lines lines;
    };
    const Case cases[] = {
        {kInstructions,
         {L"First left click creates a horizontal boundary line", L"Second left rotates to vertical boundary line",
          L"Third left click deletes the boundary line."}},
        {L"two%0Awords", {L"two", L"words"}},
        // The new lines are cut first; the encoded one in what is left after them.
        {L"a\nb%0Ac", {L"a", L"b", L"c"}},
        {L"one line", {L"one line"}},
        {L"a\n\nb", {L"a", L"", L"b"}},
        {elevenLines, {L"0", L"1", L"2", L"3", L"4", L"5", L"6", L"7", L"8", L"9"}},
        {longLine, {std::wstring(299, L'x')}},
        {longLine + L"\nend", {std::wstring(299, L'x'), L"end"}},
        {L"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VMK::splitTipText(c.text), c.lines) << std::string(c.text.begin(), c.text.end());
}

TEST(TipTextTest, OpensBelowRightOfTheCursorUnlessTheOwnerEndsFirst)
{
    const RECT owner{0, 0, 1920, 1080};
    const SIZE size{428, 68};
    struct Case {
        POINT cursor;
        const RECT* owner;
        LONG x;
        LONG y;
    };
    const Case cases[] = {
        {{100, 100}, &owner, 110, 110},
        {{1900, 1070}, &owner, 1462, 992},
        {{1900, 100}, &owner, 1462, 110},
        {{100, 1070}, &owner, 110, 992},
        // Exactly the room it needs still opens to the right and below.
        {{1482, 1002}, &owner, 1492, 1012},
        {{1900, 1070}, nullptr, 1910, 1080},
    };
    for (const Case& c : cases) {
        const POINT at = VMK::placeTip(c.cursor, size, c.owner);
        EXPECT_EQ(at.x, c.x) << c.cursor.x << "," << c.cursor.y;
        EXPECT_EQ(at.y, c.y) << c.cursor.x << "," << c.cursor.y;
    }
}

class DPTipWindowTest : public test::MachineTest {
protected:
    DPTipWindowTest() : MachineTest(kFast) {}

    static LRESULT CALLBACK plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return DefWindowProcW(window, message, wParam, lParam);
    }

    HWND makeOwner()
    {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = &plain;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TipOwnerClass";
        RegisterClassExW(&windowClass);
        return CreateWindowExW(0, L"TipOwnerClass", L"", WS_POPUP | WS_VISIBLE, 0, 0, 1920, 1080, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }

    static RECT rectOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect;
    }

    // Runs the tip's messages until it hides or `limitMs` of machine time pass; the machine time
    // it was seen hidden at, or 0.
    uint64_t runUntilHidden(HWND tip, uint64_t limitMs)
    {
        const uint64_t end = clock().nowMs() + limitMs;
        for (uint64_t now = clock().nowMs(); now < end; now = clock().nowMs()) {
            MSG message{};
            while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&message);
            if (!IsWindowVisible(tip))
                return clock().nowMs();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        }
        return 0;
    }

    void TearDown() override
    {
        VMK::DPTipWindow& tip = VMK::DPTipWindow::process();
        if (tip.window())
            DestroyWindow(tip.window());
    }
};

TEST_F(DPTipWindowTest, TheInstructionsOpenNearTheCursorSizedByTheirLinesAndHideAfterTenSeconds)
{
    const HWND owner = makeOwner();
    ASSERT_NE(owner, nullptr);
    VMK::DPTipWindow& tip = VMK::DPTipWindow::process();
    SetCursorPos(100, 100);
    // Stepped, so that a busy host's pause before this thread runs the timer's message does not
    // pass for machine time.
    clock().setStepped(true);
    const uint64_t shownAt = clock().nowMs();
    tip.showTip(owner, L"DP_tooltip_title_leftclick", kInstructions);
    ASSERT_NE(tip.window(), nullptr);
    EXPECT_TRUE(IsWindowVisible(tip.window()));
    const RECT rect = rectOf(tip.window());
    // 51 characters of the widest line + 20, three lines of 16 + 20.
    EXPECT_EQ(rect.left, 110);
    EXPECT_EQ(rect.top, 110);
    EXPECT_EQ(rect.right - rect.left, 428);
    EXPECT_EQ(rect.bottom - rect.top, 68);
    EXPECT_NE(GetWindowLongW(tip.window(), GWL_EXSTYLE) & WS_EX_TOPMOST, 0);

    const uint64_t hiddenAt = runUntilHidden(tip.window(), 60000);
    ASSERT_NE(hiddenAt, 0u) << "the tip never hid";
    EXPECT_GE(hiddenAt - shownAt, 10000u);
    EXPECT_LT(hiddenAt - shownAt, 10500u);
}

TEST_F(DPTipWindowTest, NearTheOwnersCornerItOpensAboveAndLeftAndAClickOrItsOwnTimerHidesIt)
{
    const HWND owner = makeOwner();
    VMK::DPTipWindow& tip = VMK::DPTipWindow::process();
    SetCursorPos(1900, 1070);
    tip.showTip(owner, L"DP_tooltip_title_smalllayout", L"The partition is too small.");
    const RECT rect = rectOf(tip.window());
    // 27 characters: 236 wide, one line: 36 high.
    EXPECT_EQ(rect.left, 1900 - 236 - 10);
    EXPECT_EQ(rect.top, 1070 - 36 - 10);
    EXPECT_EQ(rect.right - rect.left, 236);
    EXPECT_EQ(rect.bottom - rect.top, 36);

    SendMessageW(tip.window(), WM_TIMER, 2, 0);
    EXPECT_TRUE(IsWindowVisible(tip.window())) << "another timer hid the tip";
    SendMessageW(tip.window(), WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(IsWindowVisible(tip.window()));

    tip.showTip(owner, L"DP_tooltip_title_smalllayout", L"The partition is too small.");
    SendMessageW(tip.window(), WM_TIMER, 1, 0);
    EXPECT_FALSE(IsWindowVisible(tip.window()));

    // No text: the tip stays as it is.
    tip.showTip(owner, L"DP_tooltip_title_smalllayout", L"");
    EXPECT_FALSE(IsWindowVisible(tip.window()));
}

} // namespace
