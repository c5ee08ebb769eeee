// The send-to panel's miniatures and picture on the default machine's monitors, with screens and
// zones given as data: the zone lines without the cell picture, the highlight, when a layout
// change rebuilds a miniature, and the brand's cells.
#include "PartitionFixture.h"
#include "PlacementFixture.h"

#include <DPPlugin_TAVO.h>
#include <SendToPanel.h>

#include <gdiplus.h>
#include <gtest/gtest.h>

namespace {

using test::edges;
using test::Edges;
using namespace Gdiplus::DllExports;

// Two columns on every monitor (120 zones on request); layout 9 is the custom one.
class ColumnsPartition : public test::PlacementPartition {
public:
    void getZones(int, VMK::ZoneList& zones) override
    {
        ++zoneReads;
        zones.clear();
        const int count = manyZones ? 120 : 2;
        for (int i = 0; i < count; ++i)
            zones.push_back(VMK::ZoneRect{static_cast<float>(i) / count, 0, static_cast<float>(i + 1) / count, 1});
    }
    bool isCustomLayout(int layout) override { return layout == 9; }
    int zoneReads = 0;
    bool manyZones = false;
};

class SendToPanelPicturesTest : public test::PlacementTest {
protected:
    SendToPanelPicturesTest() : displays(nullptr)
    {
        Gdiplus::GdiplusStartupInput input;
        Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
        displays.setScreens({test::defaultMachineDell(), test::defaultMachineAoc()});
    }
    ~SendToPanelPicturesTest() override { Gdiplus::GdiplusShutdown(gdiplus_); }

    static Gdiplus::ARGB pixel(Gdiplus::GpBitmap* picture, int x, int y)
    {
        Gdiplus::ARGB colour = 0;
        GdipBitmapGetPixel(picture, x, y, &colour);
        return colour;
    }

    test::PartitionDisplays displays;
    ColumnsPartition partition;
    ULONG_PTR gdiplus_ = 0;
};

TEST_F(SendToPanelPicturesTest, WithoutTheCellPictureTheZoneLinesAreStillDrawn)
{
    // This machine has no installation folder: "deskpart_popup_off.bmp" is missing.
    VMK::SendToPanel panel(&displays, &partition);
    ASSERT_EQ(panel.size().cx, 2 * 284 + 48);
    const auto slots = panel.slots();
    ASSERT_EQ(slots.size(), 2u);
    EXPECT_EQ(edges(slots.at(1).rect), (Edges{32, 32, 300, 188}));
    const std::shared_ptr<Gdiplus::GpBitmap> picture = panel.composePicture();
    ASSERT_TRUE(picture);
    // The left zone's right edge (slot x 134) dashed in white, alpha 235; no bottom edges, as
    // the zones reach the content's bottom; nothing elsewhere.
    int dashes = 0;
    int gaps = 0;
    for (int y = 40; y <= 180; ++y) {
        const Gdiplus::ARGB at = pixel(picture.get(), 32 + 134, y);
        dashes += at == 0xEBFFFFFF ? 1 : 0;
        gaps += at == 0 ? 1 : 0;
    }
    EXPECT_GT(dashes, 80);
    EXPECT_GT(gaps, 20);
    EXPECT_EQ(pixel(picture.get(), 100, 50), 0u);
    EXPECT_EQ(pixel(picture.get(), 100, 32 + 148), 0u);

    // The highlight once a zone is hovered: ARGB(192, 177, 177, 177) over nothing.
    SetCursorPos(100, 100); // the panel stands at the origin
    panel.follow(POINT{100, 100});
    EXPECT_EQ(pixel(panel.composePicture().get(), 100, 50), 0xC0B1B1B1u);
}

TEST_F(SendToPanelPicturesTest, ALayoutChangeRebuildsTheMiniatureUnlessTheSameFixedLayoutComesAgain)
{
    VMK::SendToPanel panel(&displays, &partition);
    const int reads = partition.zoneReads;
    panel.updateMonitor(1); // layout 1 again
    EXPECT_EQ(partition.zoneReads, reads);
    partition.layout = 9;
    panel.updateMonitor(1);
    EXPECT_EQ(partition.zoneReads, reads + 1);
    panel.updateMonitor(1); // the same custom layout may hold other zones
    EXPECT_EQ(partition.zoneReads, reads + 2);
    EXPECT_EQ(panel.slots().at(1).layout, 9);

    partition.manyZones = true;
    panel.relayout();
    EXPECT_EQ(panel.miniatureZones().at(1).size(), 99u);
}

// The brand with three-zone cells in their own colour.
class ThreeZoneBrand : public VMK::DPPlugin_TAVO {
public:
    ThreeZoneBrand() : VMK::DPPlugin_TAVO(nullptr) {}
    unsigned getFeatureFlags(int) override { return 0x40; }
};

TEST_F(SendToPanelPicturesTest, TheBrandsCellIsFilledOutlinedAndColoursThreeZones)
{
    ThreeZoneBrand brand;
    for (int zones : {3, 2}) {
        Gdiplus::GpBitmap* image = nullptr;
        ASSERT_EQ(GdipCreateBitmapFromScan0(270, 158, 0, PixelFormat32bppARGB, nullptr, &image), Gdiplus::Ok);
        VMK::DPCell cell;
        cell.monitor = 1;
        cell.image = image;
        for (int i = 0; i < zones; ++i)
            cell.zones.push_back(RECT{20 + 80 * i, 20, 90 + 80 * i, 130});
        brand.drawCell(cell);
        EXPECT_EQ(pixel(image, 0, 0), 0u) << zones;          // the border stays clear
        EXPECT_EQ(pixel(image, 3, 80), 0xFF461414u) << zones;
        EXPECT_EQ(pixel(image, 8, 8), 0xFFBC212Cu) << zones;  // the outline
        EXPECT_EQ(pixel(image, 261, 149), 0xFFBC212Cu) << zones;
        EXPECT_EQ(pixel(image, 50, 80), zones == 3 ? 0xFF005177u : 0xFF461414u) << zones;
        GdipDisposeImage(image);
    }
    VMK::DPCell none; // no picture: nothing happens
    brand.drawCell(none);
}

} // namespace
