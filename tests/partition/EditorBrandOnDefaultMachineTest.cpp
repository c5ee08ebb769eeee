// The layout editor of the brand's partition (feature flags 0x9004: no instructions tip and no
// clicks): the user edits by dragging the template's lines and saves with the brand's toolbar.
#include "EditorFixture.h"
#include "PartitionFixture.h"

#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <DPTipWindow.h>
#include <IDisplay.h>
#include <PartitionAccess.h>

#include <sim/LayeredWindows.h>
#include <sim/Tooltips.h>

#include <gtest/gtest.h>

namespace {

using test::waitUntil;

class EditorBrandOnDefaultMachineTest : public test::EditorTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(startProduct(VMK::pluginBuilderOf<VMK::DPPlugin_TAVO>()));
        ASSERT_EQ(partition().getFeatureFlags(0), 0x9004u);
        product_->addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&events_));
    }
    void TearDown() override
    {
        product_->removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&events_));
        EditorTest::TearDown();
    }
    // The middle of the save button {10, 32, 70, 96}, whose 30-pixel images sit at its corner.
    static constexpr POINT kSaveImageMiddle{10 + 15, 32 + 15};

    test::PartitionEvents events_;
};

TEST_F(EditorBrandOnDefaultMachineTest, TheUserDragsTheTemplatesLineAndSavesWithTheToolbar)
{
    auto* displays = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    displays->setCurrentScreen(displays->getScreenId(1));
    mouse().moveTo(1000, 500);
    partition().editGrids(0);
    ASSERT_TRUE(waitUntil([&] {
        VMK::DPEditToolbar* toolbar = VMK::DPEditToolbar::current();
        return visible(overlays().gridWindowOf(1)) && toolbar != nullptr && visible(toolbar->window());
    })) << editState();
    ASSERT_TRUE(windowThreadDone());
    EXPECT_FALSE(visible(overlays().gridWindowOf(2)));
    EXPECT_EQ(mouse().cursor(), reinterpret_cast<uintptr_t>(LoadCursorW(nullptr, IDC_CROSS)));

    // The brand's toolbar over the DELL's top-right corner, drawn from its images.
    const HWND toolbar = VMK::DPEditToolbar::current()->window();
    EXPECT_EQ(test::edges(windowRect(toolbar)), (test::Edges{3610, 13, 3830, 109}));
    const auto picture = machine().component<sim::LayeredWindows>().lastPicture(handleOf(toolbar));
    ASSERT_TRUE(picture.has_value());
    EXPECT_EQ(picture->constantAlpha, 255);
    EXPECT_TRUE(picture->pixelAlpha);
    EXPECT_EQ(picture->flags, static_cast<uint32_t>(ULW_ALPHA));
    ASSERT_EQ(imagePixel(L"dp_btn_save_off.png", 15, 15) >> 24, 0xFFu) << "the probe needs an opaque pixel";
    EXPECT_EQ(toolbarPixel(kSaveImageMiddle.x, kSaveImageMiddle.y), imagePixel(L"dp_btn_save_off.png", 15, 15));
    EXPECT_EQ(toolbarPixel(80 + 15, 32 + 15), imagePixel(L"dp_btn_undo_off.png", 15, 15));
    EXPECT_EQ(toolbarPixel(150 + 15, 32 + 15), imagePixel(L"dp_btn_exit_off.png", 15, 15));
    // Remove and erase all are not the brand's: their tooltips cover nothing.
    const auto tooltips =
        machine().component<sim::Tooltips>().control(handleOf(VMK::DPEditToolbar::current()->tooltips()));
    ASSERT_TRUE(tooltips.has_value());
    ASSERT_EQ(tooltips->tools.size(), 5u);
    for (const sim::TooltipTool& tool : tooltips->tools)
        EXPECT_EQ(tool.rect.width() == 0, tool.id == 0 || tool.id == 4) << tool.id;

    // The template's quarters: the vertical line at x = 1920 caught within 2 pixels and dragged
    // 480 pixels right, with the cells on both sides of its upper stretch.
    ASSERT_EQ(cells(1).size(), 4u);
    mouse().moveTo(1921, 500);
    ASSERT_TRUE(inputHandled(overlays().gridWindowOf(1)));
    EXPECT_EQ(mouse().cursor(), reinterpret_cast<uintptr_t>(LoadCursorW(nullptr, IDC_SIZEWE)));
    // Each step handled before the next: the editor reads the cursor where it is then.
    const HWND dell = overlays().gridWindowOf(1);
    mouse().press(sim::MouseButton::Left, 1920, 500);
    ASSERT_TRUE(inputHandled(dell));
    mouse().moveTo(2400, 500);
    ASSERT_TRUE(inputHandled(dell));
    mouse().release(sim::MouseButton::Left, 2400, 500);
    ASSERT_TRUE(inputHandled(dell));
    std::vector<RECT> dragged = cells(1);
    ASSERT_EQ(dragged.size(), 4u);
    int movedSides = 0;
    for (const RECT& cell : dragged)
        movedSides += cell.top == 0 && (cell.right == 2400 || cell.left == 2401) ? 1 : 0;
    EXPECT_EQ(movedSides, 2);

    // Clicks create nothing and show no tip.
    click({1000, 1500});
    EXPECT_EQ(cells(1).size(), 4u);
    EXPECT_FALSE(visible(VMK::DPTipWindow::process().window()));

    // The save button: its over image under the mouse, its down image pressed, and the save on
    // the release.
    const POINT save{3610 + 40, 13 + 64};
    mouse().moveTo(save.x, save.y);
    EXPECT_TRUE(waitUntil([&] {
        return toolbarPixel(kSaveImageMiddle.x, kSaveImageMiddle.y) == imagePixel(L"dp_btn_save_over.png", 15, 15);
    }));
    mouse().press(sim::MouseButton::Left, save.x, save.y);
    EXPECT_TRUE(waitUntil([&] {
        return toolbarPixel(kSaveImageMiddle.x, kSaveImageMiddle.y) == imagePixel(L"dp_btn_save_down.png", 15, 15);
    }));
    mouse().release(sim::MouseButton::Left, save.x, save.y);
    ASSERT_TRUE(waitUntil([&] { return events_.count(L"dp_custom_saved") == 1; }));
    EXPECT_EQ(partition().getLayout(1), 9);
    VMK::ZoneList zones;
    ASSERT_TRUE(partition().getCustomZonesAt(1, zones, 0));
    ASSERT_EQ(zones.size(), 4u);
    int movedZones = 0;
    for (const VMK::ZoneRect& zone : zones)
        movedZones += std::abs(zone.right - 2400.0f / 3840) < 0.001f || std::abs(zone.left - 2401.0f / 3840) < 0.001f;
    EXPECT_EQ(movedZones, 2);
    EXPECT_TRUE(waitUntil([&] { return !overlays().editing() && !visible(overlays().gridWindowOf(1)); }));
    EXPECT_EQ(events_.count(L"dp_custom_saved"), 1);
}

} // namespace
