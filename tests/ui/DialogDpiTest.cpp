// A dialog follows the DPI of the monitor it is on through its presenter: Windows sends the end
// of a user's move and a DPI change to the dialog's window procedure, and the dialog's zoom
// resizes it and tells its page. On the default desk: the DELL on the left, the AOC on its right.
#include "UiFixture.h"

#include <shellscalingapi.h>

#include <sim/Desktop.h>

#include <utility>

namespace {

using Size = std::pair<int, int>; // width, height

constexpr const wchar_t* kDell = L"dell-s2817q";
constexpr int kDellWidth = 3840;

class DialogDpiTest : public test::UiTest {
protected:
    DialogDpiTest() : UiTest(std::string()) {}

    void SetUp() override
    {
        // The program declares itself per-monitor aware at its start.
        ASSERT_EQ(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
    }

    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }

    Size windowSize()
    {
        RECT rect{};
        GetWindowRect(dialog().hwnd(), &rect);
        return Size{rect.right - rect.left, rect.bottom - rect.top};
    }

    // The user drags the dialog by its title bar so that its top-left corner ends at `to`.
    void dragTo(POINT to)
    {
        const uint32_t handle = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(dialog().hwnd()));
        const Size size = windowSize();
        desktop().startMoveSize(handle);
        desktop().moveWindow(handle, sim::Rect{to.x, to.y, to.x + size.first, to.y + size.second});
        desktop().endMoveSize(handle);
    }

    std::vector<std::vector<std::wstring>> dpiNotices() { return page().callsOf(L"dpi_changed"); }
};

TEST_F(DialogDpiTest, MovesAndDpiChangesSentToTheDialogReachItsZoom)
{
    startProduct(DdcKind::None);
    openDialog();
    const HWND window = dialog().hwnd();
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
    EXPECT_EQ(zoom().dpiChanges, 1);
    RECT suggested{0, 0, 2002, 1278};
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_EQ(zoom().dpiChanges, 2);
    // The user's drag within the DELL: Windows' move loop ends with WM_EXITSIZEMOVE.
    dragTo(POINT{200, 150});
    EXPECT_EQ(zoom().dpiChanges, 3);
}

TEST_F(DialogDpiTest, TheDialogAndItsPageFollowTheMonitorsDpi)
{
    desktop().changeMonitorDpi(kDell, 144);
    startProduct(DdcKind::None);
    openDialog(true);
    page().defineFunction(L"dpi_changed", [](const std::vector<std::wstring>&) { return S_OK; });
    // The main dialog zooms once its document completed.
    presenter().getZoomHelper()->setDpiZoom(0);
    EXPECT_EQ(windowSize(), (Size{1602, 1022})); // 1335 x 852 at 120 %
    EXPECT_EQ(page().zoom(), 120);

    // Onto the AOC at 96 DPI: WM_DPICHANGED on the way, WM_EXITSIZEMOVE at the end.
    dragTo(POINT{kDellWidth + 100, 100});
    EXPECT_EQ(windowSize(), (Size{1335, 852}));
    EXPECT_EQ(page().zoom(), 100);
    ASSERT_FALSE(dpiNotices().empty());
    EXPECT_EQ(dpiNotices().front(), (std::vector<std::wstring>{L"100"}));

    // Back onto the DELL, whose scaling the user then sets to 200 %.
    page().clearCalls();
    dragTo(POINT{100, 100});
    EXPECT_EQ(windowSize(), (Size{1602, 1022}));
    page().clearCalls();
    desktop().changeMonitorDpi(kDell, 192);
    EXPECT_EQ(windowSize(), (Size{2136, 1363})); // 160 %
    EXPECT_EQ(page().zoom(), 160);
    EXPECT_EQ(dpiNotices(), (std::vector<std::vector<std::wstring>>{{L"200"}}));
}

} // namespace
