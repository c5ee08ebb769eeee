// The system's tooltip control, live thumbnails and composition of the desktop window
// manager, and the visual style's frame transparency.
#include "GraphicsMachine.h"
#include "PaintedWindow.h"

#include <sim/Appearance.h>
#include <sim/Thumbnails.h>
#include <sim/Tooltips.h>

#include <commctrl.h>
#include <dwmapi.h>
#include <uxtheme.h>

namespace {

using test::GraphicsTest;
using test::PaintedWindow;

TEST_F(GraphicsTest, ATooltipControlKeepsItsToolsAndActiveFlag)
{
    // The owner window gives the tools their window handle and owns the tooltip popup.
    PaintedWindow owner(RECT{0, 0, 214, 40});
    const HWND tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                                     CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner.handle(),
                                     nullptr, nullptr, nullptr);
    ASSERT_NE(tip, nullptr);
    WCHAR className[64]{};
    GetClassNameW(tip, className, 64);
    EXPECT_STREQ(className, L"tooltips_class32");

    // The size defaults to the full structure so that a call can pass an older or a wrong cbSize.
    // The lambda returns TTM_ADDTOOLW's result as the success flag.
    auto add = [&](UINT_PTR id, RECT rect, const wchar_t* text, UINT size = sizeof(TOOLINFOW)) {
        TOOLINFOW info{};
        info.cbSize = size;
        info.uFlags = TTF_SUBCLASS;
        info.hwnd = owner.handle();
        info.uId = id;
        info.rect = rect;
        info.lpszText = const_cast<LPWSTR>(text);
        return SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    };
    EXPECT_TRUE(add(0, RECT{109, 9, 139, 39}, L"Remove"));
    // The V2 size is accepted as well as the full one.
    EXPECT_TRUE(add(1, RECT{74, 9, 104, 39}, L"Undo", TTTOOLINFOW_V2_SIZE));
    // A cbSize of 12 matches no known layout, so the tool is refused.
    EXPECT_FALSE(add(2, RECT{}, L"wrong size", 12));
    TOOLINFOW gone{};
    gone.cbSize = sizeof(gone);
    gone.hwnd = owner.handle();
    gone.uId = 0;
    // A tool is found for deletion by its window and id alone, which leaves only tool 1.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&gone));
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);

    auto& tooltips = machine().component<sim::Tooltips>();
    // handleOf maps the real HWND to the simulation's handle, which is the key the tooltips
    // component uses for its controls.
    auto control = tooltips.control(handleOf(tip));
    ASSERT_TRUE(control);
    EXPECT_FALSE(control->active);
    ASSERT_EQ(control->tools.size(), 1u);
    const sim::TooltipTool& tool = control->tools[0];
    EXPECT_EQ(tool.window, handleOf(owner.handle()));
    EXPECT_EQ(tool.id, 1u);
    EXPECT_EQ(tool.rect.left, 74);
    EXPECT_EQ(tool.rect.bottom, 39);
    EXPECT_EQ(tool.text, L"Undo");
    // The flags are stored exactly as they were passed in.
    EXPECT_EQ(tool.flags, static_cast<uint32_t>(TTF_SUBCLASS));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    // Reactivating flips the same flag back on the recorded control.
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    EXPECT_TRUE(tooltips.control(handleOf(tip))->active);

    DestroyWindow(tip);
    // Destroying the window also drops its control record.
    EXPECT_FALSE(tooltips.control(handleOf(tip)));
}

TEST_F(GraphicsTest, ThumbnailRegistrationsUpdatesAndFailuresAreRecorded)
{
    PaintedWindow panel(RECT{0, 0, 100, 100});
    PaintedWindow dragged(RECT{200, 200, 400, 300});
    auto& thumbnails = machine().component<sim::Thumbnails>();
    HTHUMBNAIL thumbnail = nullptr;
    // The panel is the destination and the dragged window is the source.
    ASSERT_EQ(DwmRegisterThumbnail(panel.handle(), dragged.handle(), &thumbnail), S_OK);
    ASSERT_NE(thumbnail, nullptr);

    DWM_THUMBNAIL_PROPERTIES properties{};
    properties.dwFlags = DWM_TNP_RECTDESTINATION | DWM_TNP_OPACITY | DWM_TNP_VISIBLE;
    properties.rcDestination = RECT{5, 6, 55, 31};
    properties.opacity = 200;
    properties.fVisible = TRUE;
    properties.fSourceClientAreaOnly = TRUE; // not flagged: not taken
    ASSERT_EQ(DwmUpdateThumbnailProperties(thumbnail, &properties), S_OK);
    auto records = thumbnails.registered();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].destination, handleOf(panel.handle()));
    EXPECT_EQ(records[0].source, handleOf(dragged.handle()));
    // Only the fields named in dwFlags are recorded. The source rectangle was not flagged, so it
    // stays unset.
    ASSERT_TRUE(records[0].destinationRect);
    EXPECT_EQ(records[0].destinationRect->right, 55);
    EXPECT_EQ(records[0].opacity, 200);
    EXPECT_TRUE(records[0].visible);
    EXPECT_FALSE(records[0].sourceClientAreaOnly);
    EXPECT_FALSE(records[0].sourceRect);

    ASSERT_EQ(DwmUnregisterThumbnail(thumbnail), S_OK);
    EXPECT_TRUE(thumbnails.registered().empty());
    // Once unregistered, the handle is unknown: a second unregister and any update both give
    // E_INVALIDARG.
    EXPECT_EQ(DwmUnregisterThumbnail(thumbnail), E_INVALIDARG);
    EXPECT_EQ(DwmUpdateThumbnailProperties(thumbnail, &properties), E_INVALIDARG);

    // A window that is gone, the same window twice, or a forced failure are refused.
    EXPECT_EQ(DwmRegisterThumbnail(panel.handle(), reinterpret_cast<HWND>(0x7FFF0010), &thumbnail), E_INVALIDARG);
    EXPECT_EQ(DwmRegisterThumbnail(panel.handle(), panel.handle(), &thumbnail), E_INVALIDARG);
    // From here on, registrations fail with the HRESULT given.
    thumbnails.failRegistrations(static_cast<int32_t>(E_FAIL));
    EXPECT_EQ(DwmRegisterThumbnail(panel.handle(), dragged.handle(), &thumbnail), E_FAIL);
    // The out parameter is cleared on failure even though it held a handle before the call.
    EXPECT_EQ(thumbnail, nullptr);
    EXPECT_TRUE(thumbnails.registered().empty());
}

TEST_F(GraphicsTest, TheExtendedFrameBoundsAreTheWindowRectangle)
{
    PaintedWindow window(RECT{30, 40, 130, 90});
    RECT bounds{};
    ASSERT_EQ(DwmGetWindowAttribute(window.handle(), DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, sizeof(bounds)), S_OK);
    const RECT expected{30, 40, 130, 90};
    EXPECT_TRUE(EqualRect(&bounds, &expected));
    BOOL value = FALSE;
    // Cloaking is not answered, so the call gives E_INVALIDARG rather than a value.
    EXPECT_EQ(DwmGetWindowAttribute(window.handle(), DWMWA_CLOAKED, &value, sizeof(value)), E_INVALIDARG);
    // A buffer of 4 bytes is smaller than a RECT, so the call is refused.
    EXPECT_EQ(DwmGetWindowAttribute(window.handle(), DWMWA_EXTENDED_FRAME_BOUNDS, &bounds, 4), E_INVALIDARG);
}

TEST_F(GraphicsTest, TheThemeFrameSwitchAnswersBothWays)
{
    PaintedWindow window(RECT{0, 0, 10, 10});
    auto& appearance = machine().component<sim::Appearance>();
    for (bool transparent : {false, true}) {
        // The answer for the frame part follows this switch both ways, so each theme handle is
        // opened after the switch is set.
        appearance.setThemeFrameTransparent(transparent);
        const HTHEME theme = OpenThemeData(window.handle(), L"WINDOW");
        ASSERT_NE(theme, nullptr);
        EXPECT_EQ(IsThemeBackgroundPartiallyTransparent(theme, 38, 1), transparent ? TRUE : FALSE);
        EXPECT_EQ(CloseThemeData(theme), S_OK);
    }
    // A class the theme does not know gives no theme handle at all.
    EXPECT_EQ(OpenThemeData(window.handle(), L"NOSUCHCLASS"), nullptr);
}

// Composition: a switch on Windows 7, always on from Windows 8.
struct CompositionCase {
    // The text of the windows element's attributes, spliced into the machine description as it
    // stands.
    const char* windows;
    // The value of the system element's composition attribute.
    const char* composition;
    BOOL expected;
};

class CompositionTest : public test::MachineTest, public ::testing::WithParamInterface<CompositionCase> {
protected:
    // The machine description is built from the parameter. The second case, for example, gives
    // <machine name="dwm"><system composition="true"><windows major="6" minor="1"
    // build="7601"/></system></machine>.
    CompositionTest()
        : MachineTest(1.0, std::string(R"(<machine name="dwm"><system composition=")") + GetParam().composition +
                               R"("><windows )" + GetParam().windows + R"(/></system></machine>)")
    {
    }
};

TEST_P(CompositionTest, AnswersAsTheVersionAndSwitchSay)
{
    // The flag starts at -1, which is neither TRUE nor FALSE, so a call that leaves it unwritten
    // fails the check.
    BOOL enabled = -1;
    ASSERT_EQ(DwmIsCompositionEnabled(&enabled), S_OK);
    EXPECT_EQ(enabled, GetParam().expected);
    // The library is there from Windows Vista on.
    EXPECT_NE(LoadLibraryW(L"dwmapi.dll"), nullptr);
}

// On 6.1 the answer follows the switch. On 10.0 it is TRUE even when the switch is false.
INSTANTIATE_TEST_SUITE_P(Versions, CompositionTest,
                         ::testing::Values(CompositionCase{R"(major="6" minor="1" build="7601")", "false", FALSE},
                                           CompositionCase{R"(major="6" minor="1" build="7601")", "true", TRUE},
                                           CompositionCase{R"(major="10" minor="0" build="19045")", "false", TRUE}));

} // namespace
