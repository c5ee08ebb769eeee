// A dialog's zoom: the window size and the page's optical zoom follow the monitor's DPI and the
// page's own zoom, on the default desk (the DELL on the left, the AOC on its right).
#include "support/MachineTest.h"

#include <ShcoreApi.h>
#include <dialog/IGui.h>
#include <zoom/HtmlDlgZoom.h>

#include <windows.h>
#include <shellscalingapi.h>

#include <sim/Desktop.h>
#include <sim/Modules.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kWidth = 1335;
constexpr int kHeight = 852;

using Size = std::pair<int, int>; // width, height

// A dialog as the zoom sees it: a window of its own and a page whose browser starts at
// `browserZoom` and takes every zoom it is given, or answers 0 while it has no document.
class FakeGui : public VMK::IGui {
public:
    explicit FakeGui(HWND window) : window_(window) {}
    HWND getHwnd() override { return window_; }
    bool runJs(const std::wstring& function, const std::list<std::wstring>& arguments) override
    {
        calls.push_back(function + L"(" + (arguments.empty() ? L"" : arguments.front()) + L")");
        return true;
    }
    int setOpticalZoom(int percent) override
    {
        asked.push_back(percent);
        if (!hasDocument)
            return 0;
        if (percent != 0)
            browserZoom = percent;
        return browserZoom;
    }

    int browserZoom = 100;
    bool hasDocument = true;
    std::vector<int> asked;          // every setOpticalZoom, in order
    std::vector<std::wstring> calls; // page functions with their argument

private:
    HWND window_;
};

class DialogZoomTest : public test::MachineTest {
protected:
    DialogZoomTest()
    {
        // The program declares itself per-monitor aware at its start.
        EXPECT_EQ(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = DefWindowProcW;
        windowClass.lpszClassName = L"DialogZoomTest";
        RegisterClassExW(&windowClass);
    }

    HWND window(int x = 100, int y = 100)
    {
        const HWND created = CreateWindowExW(0, L"DialogZoomTest", L"dialog", WS_POPUP | WS_VISIBLE, x, y, kWidth,
                                             kHeight, nullptr, nullptr, nullptr, nullptr);
        EXPECT_NE(created, nullptr);
        return created;
    }

    static Size sizeOf(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return Size{rect.right - rect.left, rect.bottom - rect.top};
    }

    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }
};

TEST_F(DialogZoomTest, TheRequestFollowsTheDpiAndThePageZoom)
{
    struct Case {
        int dpiZoom;
        int pageZoom;
        int requested;
        Size size;
    };
    const Case cases[] = {
        {100, 100, 100, {1335, 852}},
        {150, 100, 120, {1602, 1022}},
        {200, 100, 160, {2136, 1363}},
        {100, 200, 200, {2670, 1704}},
        {150, 150, 180, {2403, 1534}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "DPI zoom " << c.dpiZoom << ", page zoom " << c.pageZoom);
        const HWND dialog = window();
        FakeGui gui(dialog);
        VMK::HtmlDlgZoom zoom(&gui, 100, 100);
        zoom.init(dialog);
        zoom.setDpiZoom(c.dpiZoom);
        EXPECT_EQ(zoom.setZoom(c.pageZoom), c.pageZoom);
        EXPECT_EQ(gui.asked.front(), 0); // the browser's own zoom is asked first
        EXPECT_EQ(gui.asked.back(), c.requested);
        EXPECT_EQ(sizeOf(dialog), c.size);
        DestroyWindow(dialog);
    }
}

TEST_F(DialogZoomTest, AnUnchangedDpiZoomsAgainOnlyWhileTheAppliedZoomDiffers)
{
    const HWND dialog = window();
    FakeGui gui(dialog);
    VMK::HtmlDlgZoom zoom(&gui, 100, 100);
    zoom.init(dialog);
    EXPECT_EQ(zoom.setDpiZoom(100), 100);
    const size_t asked = gui.asked.size();
    EXPECT_EQ(zoom.setDpiZoom(0), 100);
    EXPECT_EQ(gui.asked.size(), asked); // nothing asked of the page

    // At 150 % the applied zoom (120) stays below the DPI zoom, so each call asks again.
    EXPECT_EQ(zoom.setDpiZoom(150), 120);
    const size_t before = gui.asked.size();
    zoom.setDpiZoom(0);
    EXPECT_EQ(gui.asked.size(), before + 1);
}

TEST_F(DialogZoomTest, APageWithoutDocumentLeavesTheSizeAndZoomAsTheyWere)
{
    const HWND dialog = window();
    FakeGui gui(dialog);
    gui.hasDocument = false;
    VMK::HtmlDlgZoom zoom(&gui, 100, 100);
    zoom.init(dialog);
    zoom.setDpiZoom(150);
    EXPECT_EQ(sizeOf(dialog), (Size{kWidth, kHeight}));
    int width = 1000;
    int height = 500;
    zoom.scaleSize(width, height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 500);

    // Once the document is there, the next change zooms from the browser's own zoom.
    gui.hasDocument = true;
    zoom.setDpiZoom(0);
    EXPECT_EQ(gui.asked.back(), 120);
    EXPECT_EQ(sizeOf(dialog), (Size{1602, 1022}));
}

TEST_F(DialogZoomTest, MovingScalesTheSizeAndKeepsTheScaleOfAnEmptySide)
{
    const HWND dialog = window();
    FakeGui gui(dialog);
    VMK::HtmlDlgZoom zoom(&gui, 100, 100);
    zoom.init(dialog);
    zoom.setDpiZoom(150); // effective zoom 120
    ASSERT_TRUE(zoom.moveWindow(nullptr, 10, 20, 0, 500, SWP_NOZORDER));
    double x = 0;
    double y = 0;
    zoom.getScale(x, y);
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.2);
    EXPECT_EQ(sizeOf(dialog), (Size{0, 600}));

    ASSERT_TRUE(zoom.moveWindow(nullptr, 10, 20, 1001, 3, SWP_NOZORDER));
    zoom.getScale(x, y);
    EXPECT_EQ(sizeOf(dialog), (Size{1201, 4})); // 1201.2 and 3.6, rounded half up
    RECT rect{};
    GetWindowRect(dialog, &rect);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.top, 20);
}

TEST_F(DialogZoomTest, TheDpiIsTheMonitorsOrWithoutShcoreTheDeviceContexts)
{
    desktop().changeMonitorDpi(L"dell-s2817q", 144);
    struct Case {
        const char* what;
        POINT at;     // the window's top-left corner
        int dpiZoom;  // what init takes from the window's centre
    };
    const Case cases[] = {
        {"on the DELL", {100, 100}, 150},
        {"centre on the AOC", {3840 - kWidth / 2 + 10, 100}, 100},
        {"centre on no monitor: the primary", {-5000, -5000}, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const HWND dialog = window(c.at.x, c.at.y);
        FakeGui gui(dialog);
        VMK::HtmlDlgZoom zoom(&gui, 100, 100);
        zoom.init(dialog);
        zoom.setDpiZoom(0);
        EXPECT_EQ(gui.asked.back(), c.dpiZoom == 150 ? 120 : 100);
        DestroyWindow(dialog);
    }

    const HWND dialog = window();
    FakeGui gui(dialog);
    VMK::HtmlDlgZoom zoom(&gui, 100, 100);
    zoom.init(dialog);
    EXPECT_EQ(zoom.getDpi(), 144);
    zoom.onDpiChanged(0);
    EXPECT_EQ(gui.calls, (std::vector<std::wstring>{L"dpi_changed(150)"}));
}

TEST_F(DialogZoomTest, BeforeWindows81TheDpiIsTheDeviceContexts)
{
    sim::Modules& modules = machine().component<sim::Modules>();
    // Windows 8's library: there, but without the per-monitor query.
    sim::EntryPoints shcore = modules.find(L"shcore.dll").value_or(sim::EntryPoints{});
    shcore.erase("GetDpiForMonitor");
    modules.add(L"shcore.dll", shcore);
    VMK::LoadShcoreApi();
    desktop().changeMonitorDpi(L"dell-s2817q", 144);

    const HWND dialog = window();
    FakeGui gui(dialog);
    VMK::HtmlDlgZoom zoom(&gui, 100, 100);
    zoom.init(dialog);
    const HDC dc = GetDC(dialog);
    const int systemDpi = GetDeviceCaps(dc, LOGPIXELSX);
    ReleaseDC(dialog, dc);
    EXPECT_EQ(zoom.getDpi(), systemDpi);
    EXPECT_NE(systemDpi, 144);
}

} // namespace
