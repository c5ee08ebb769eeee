#include "EditorFixture.h"

#include "support/WaitUntil.h"

#include <DPEditorWindow.h>
#include <DPMsgDispatcher.h>
#include <EmptyJob.h>
#include <MenuIcons.h>
#include <PartitionMessageQueue.h>
#include <PartitionServices.h>
#include <ProductBuilders.h>

#include <objbase.h>
#include <gdiplus.h>

#include <sim/LayeredWindows.h>

#include <atomic>

namespace test {
namespace {

constexpr UINT kMarker = WM_APP + 0x1D;
std::atomic<int> g_markersHandled{0};

// The editor's own handling, with a marker a test posts behind its input to learn that the
// window has handled everything before it.
LRESULT CALLBACK markingEditor(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMarker) {
        ++g_markersHandled;
        return 0;
    }
    return VMK::DPEditorWindow::procedure(window, message, wParam, lParam);
}

} // namespace

bool EditorTest::startProduct(PartitionBuilder builder)
{
    // Stepped: the displays plug-in's reads of the monitors at the start and the partition's
    // waits at its stop pass at once, and a busy host's pauses pass for no machine time.
    clock().setStepped(true);
    // As the program does at its start: the toolbar is drawn with GDI+.
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
    overlays().setEditorProcedure(markingEditor);
    VMK::ProductBuilders builders = VMK::productBuilders();
    builders.plugins[VMK::kPartitionPluginId] = std::move(builder);
    product_ = std::make_unique<VMK::Product>(&app_, nullptr, std::move(builders));
    product_->start();
    partition_ = dynamic_cast<VMK::DesktopPartitonPlugin*>(product_->getPlugin(VMK::kPartitionPluginId));
    return partition_ != nullptr && waitUntil([this] {
               return partition_->getState() == VMK::kPluginRunning && VMK::DPPluginWindow != nullptr &&
                      VMK::DPMsgDispatcher::process().exists();
           });
}

void EditorTest::TearDown()
{
    if (product_)
        product_->stop();
    if (gdiplus_ != 0)
        Gdiplus::GdiplusShutdown(gdiplus_);
}

bool EditorTest::windowThreadDone()
{
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
    std::shared_ptr<VMK::WorkOperation> token;
    if (!partition_->postJob2(&job, &token, VMK::IVMKThread::kPostPriority))
        return false;
    token->wait(-1);
    return true;
}

bool EditorTest::editOn(const std::vector<int>& monitors, INT_PTR value)
{
    VMK::queuePartitionMessage(VMK::kEditGridsMessage, value, 1, nullptr);
    return waitUntil([&] {
        for (int monitor : monitors)
            if (!visible(overlays().gridWindowOf(monitor)))
                return false;
        VMK::DPEditToolbar* toolbar = VMK::DPEditToolbar::current();
        return overlays().editing() && toolbar != nullptr && visible(toolbar->window());
    }) && windowThreadDone();
}

std::string EditorTest::editState()
{
    std::string state;
    for (int monitor : {1, 2})
        state += "grid " + std::to_string(monitor) + (visible(overlays().gridWindowOf(monitor)) ? " shown, " : " hidden, ");
    state += overlays().editing() ? "editing, " : "not editing, ";
    VMK::DPEditToolbar* toolbar = VMK::DPEditToolbar::current();
    state += toolbar == nullptr ? "no toolbar" : toolbar->window() == nullptr ? "no toolbar window"
                                            : visible(toolbar->window()) ? "toolbar shown" : "toolbar hidden";
    return state;
}

std::vector<RECT> EditorTest::cells(int screen)
{
    std::vector<RECT> found;
    model().getCells(screen, found);
    return found;
}

bool EditorTest::inputHandled(HWND window)
{
    const int before = g_markersHandled.load();
    return PostMessageW(window, kMarker, 0, 0) && waitUntil([before] { return g_markersHandled.load() > before; });
}

uint32_t EditorTest::toolbarPixel(int x, int y)
{
    const auto picture =
        machine().component<sim::LayeredWindows>().lastPicture(handleOf(VMK::DPEditToolbar::current()->window()));
    return picture ? picture->pixel(x, y) : 0;
}

uint32_t EditorTest::imagePixel(const wchar_t* file, int x, int y)
{
    Gdiplus::GpBitmap* bitmap = nullptr;
    if (Gdiplus::DllExports::GdipCreateBitmapFromFile(VMK::ImagePath(file).c_str(), &bitmap) != Gdiplus::Ok)
        return 0;
    Gdiplus::ARGB pixel = 0;
    Gdiplus::DllExports::GdipBitmapGetPixel(bitmap, x, y, &pixel);
    Gdiplus::DllExports::GdipDisposeImage(bitmap);
    return pixel;
}

void EditorTest::click(POINT point)
{
    // The editor reads the cursor when it handles the press and the release: the mouse stays
    // until both are handled.
    mouse().moveTo(point.x, point.y);
    mouse().press(sim::MouseButton::Left, point.x, point.y);
    mouse().release(sim::MouseButton::Left, point.x, point.y);
    const HWND grid = WindowFromPoint(point);
    EXPECT_TRUE(grid != nullptr && inputHandled(grid));
}

} // namespace test
