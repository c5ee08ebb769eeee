#pragma once
// The layout editor through the program's own product on the default machine (the DELL at
// {0, 0, 3840, 2112} of work area, the AOC at {3840, 0, 5760, 1080}), with the partition's base
// class or the brand's: the grid windows in edit mode, the toolbar and the tip, driven by the
// machine's mouse, keyboard and touch screen.
#include "PlacementFixture.h"

#include <DPEditModel.h>
#include <DPEditToolbar.h>
#include <DesktopPartitonPlugin.h>
#include <GridOverlays.h>
#include <Product.h>
#include <ProductBuilders.h>

#include "support/StandInApp.h"

#include <sim/MousePointer.h>

#include <memory>
#include <string>
#include <vector>

namespace test {

class EditorTest : public PlacementTest {
protected:
    void TearDown() override;

    using PartitionBuilder = VMK::PluginFactoryMaker;
    // Starts the product with the partition the builder makes; false when it did not come up.
    bool startProduct(PartitionBuilder builder);
    VMK::DesktopPartitonPlugin& partition() { return *partition_; }
    sim::MousePointer& mouse() { return machine().component<sim::MousePointer>(); }
    static VMK::GridOverlays& overlays() { return VMK::GridOverlays::process(); }
    static VMK::DPEditModel& model() { return VMK::DPEditModel::process(); }
    static uint32_t handleOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }

    // Queues the edit start and waits until the grids of the monitors are shown in edit mode
    // with the toolbar.
    bool editOn(const std::vector<int>& monitors, INT_PTR value);
    // What is shown and edited, for a failure's message.
    std::string editState();
    // What the window thread was given so far has been done.
    bool windowThreadDone();
    std::vector<RECT> cells(int screen);
    // The grid window has handled the input given before (through the editor's handling).
    bool inputHandled(HWND window);
    // A press and release of the left button at the point, the release once the press was taken.
    void click(POINT point);
    // The toolbar's last picture at the point in toolbar pixels; 0 without one.
    uint32_t toolbarPixel(int x, int y);
    // The installed image's pixel (straight alpha), from the folder the program uses; 0 without it.
    static uint32_t imagePixel(const wchar_t* file, int x, int y);
    bool visible(HWND window) { return window != nullptr && IsWindowVisible(window) != FALSE; }

    StandInApp app_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DesktopPartitonPlugin* partition_ = nullptr;
    ULONG_PTR gdiplus_ = 0;
};

} // namespace test
