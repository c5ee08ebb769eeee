// The send-to panel's targeting as a state machine over slot and miniature maps given as data:
// cursor paths and the messages they post, spans, monitor edges and the drop.
#include "PlacementFixture.h"

#include <PanelTargeting.h>
#include <PartitionMessage.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::edges;
using test::Edges;
using VMK::PanelPost;

// Two monitors side by side as the panel shows them without customisation; the first split in
// two columns (panel x 40-166 and 167-292, y 40-180), the second one zone.
const std::map<int, VMK::DPSlot> kSlots{{1, {1, RECT{32, 32, 300, 188}}}, {2, {0, RECT{316, 32, 584, 188}}}};
// Miniature zones are given relative to their slot, so slot 1's left at 32 plus 8 puts the first
// zone at panel x 40, and 32 + 134 = 166 ends it; the second runs 32 + 135 = 167 to 32 + 260 =
// 292, and both span y 32 + 8 = 40 to 32 + 148 = 180.
const VMK::PanelMiniatures kMiniatures{{1, {RECT{8, 8, 134, 148}, RECT{135, 8, 260, 148}}}, {2, {RECT{8, 8, 260, 148}}}};

// Builds one frame per screen from that screen's slot rectangle through monitorFrame; the cases
// use it only when their flags include 0x8, and pass an empty map otherwise.
std::map<int, VMK::PanelFrame> framesOf(const std::map<int, VMK::DPSlot>& slots)
{
    std::map<int, VMK::PanelFrame> frames;
    for (const auto& [screen, slot] : slots)
        frames[screen] = VMK::monitorFrame(slot.rect);
    return frames;
}

// One post a step expects; when rect is empty only the data is compared, otherwise only the four
// fractions are, so a drop preview's data never matters.
struct Expected {
    int32_t message;
    bool withWindow;
    INT_PTR data;            // 0x9006
    std::vector<float> rect; // 0x901C: left, top, width, height
};

// Renders the posts actually made for the failure message; snprintf cuts any line longer than the
// 160-byte buffer instead of overrunning it.
std::string describe(const std::vector<PanelPost>& posts)
{
    std::string text;
    for (const PanelPost& post : posts) {
        char line[160];
        std::snprintf(line, sizeof(line), "[%#x %s data=%#llx rect=%d %.3f %.3f %.3f %.3f] ", post.message,
                      post.withWindow ? "window" : "none", static_cast<unsigned long long>(post.data), post.rect.monitor,
                      post.rect.left, post.rect.top, post.rect.width, post.rect.height);
        text += line;
    }
    return text;
}

// Order and count both count: a step expecting an empty list passes only when hover posted
// nothing.
bool matches(const std::vector<PanelPost>& posts, const std::vector<Expected>& expected)
{
    if (posts.size() != expected.size())
        return false;
    for (std::size_t i = 0; i < posts.size(); ++i) {
        const PanelPost& post = posts[i];
        const Expected& want = expected[i];
        if (post.message != want.message || post.withWindow != want.withWindow)
            return false;
        // The fractions are compared with exact float equality, which holds for the values used
        // here (0, 0.5, 1) because they are exactly representable.
        if (want.rect.empty() ? post.data != want.data
                              : (post.rect.left != want.rect[0] || post.rect.top != want.rect[1] ||
                                 post.rect.width != want.rect[2] || post.rect.height != want.rect[3]))
            return false;
    }
    return true;
}

// In the zone data posted here the hit sits in the low bytes and the region from cellRegion above
// it: 0x10102 is hit 0x102 with region 1, as the drop test's separate hit and region fields show.
TEST(SendToPanelTargetingTest, CursorPathsPostTheirPreviews)
{
    // A preview post without a window and with data 0, posted when the target is refused.
    const Expected clearAll{VMK::kPreviewZoneMessage, false, 0, {}};
    auto zone = [](INT_PTR data) { return Expected{VMK::kPreviewZoneMessage, true, data, {}}; };
    auto fractions = [](float l, float t, float w, float h) {
        return Expected{VMK::kPreviewDropMessage, true, 0, {l, t, w, h}};
    };
    struct Step {
        POINT point;
        std::vector<Expected> posts;
    };
    struct Case {
        const char* what;
        unsigned flags;
        unsigned screenFlags;
        std::vector<Step> path;
    };
    // Worked through the first case: (170,110) lies in the second column (167-292), giving 0x102;
    // (230,45) is 5 pixels below its top of 40, inside the top fifth of its 140-pixel height,
    // giving region 1; (170,45) is also 3 pixels into its 125-pixel width, so the top-left corner
    // gives region 5; (310,110) falls between slot 1's right at 300 and slot 2's left at 316,
    // giving data 0, and (311,110) repeats nothing.
    const Case cases[] = {
        {"regions: left fifth enters whole, then top half, then top-left quarter", 0x1, 0,
         {{{170, 110}, {zone(0x102)}},
          {{172, 112}, {}},
          {{230, 45}, {zone(0x10102)}},
          {{170, 45}, {zone(0x50102)}},
          {{310, 110}, {zone(0)}},
          {{311, 110}, {}}}},
        // The zone's first hover shows it whole; the next records the top fifth as the region it
        // was entered by, and the whole zone stays until the cursor has left that fifth.
        {"the entry region delays the region preview", 0x1, 0,
         {{{200, 42}, {zone(0x102)}},
          {{205, 43}, {}},
          {{210, 44}, {}},
          {{220, 110}, {}},
          {{220, 45}, {zone(0x10102)}}}},
        {"without regions a zone is whole wherever the cursor is in it", 0, 0,
         {{{170, 110}, {zone(0x102)}}, {{230, 45}, {}}, {{100, 110}, {zone(0x101)}}, {{400, 100}, {zone(0x201)}}}},
        {"only zone 1 can be targeted", 0, 0x40,
         {{{100, 110}, {zone(0x101)}}, {{200, 110}, {clearAll}}, {{201, 110}, {clearAll}}, {{100, 110}, {zone(0x101)}}}},
        {"monitor frames: top whole, left half, bottom falls through", 0x8, 0,
         {{{150, 30}, {fractions(0, 0, 1, 1)}},
          {{28, 100}, {fractions(0, 0, 0.5f, 1)}},
          {{298, 30}, {fractions(0.5f, 0, 0.5f, 0.5f)}},
          {{100, 180}, {zone(0x101)}}}},
        {"bands: the right band of a zone with a full-height neighbour spans both", 0x10, 0,
         {{{100, 110}, {zone(0x101)}}, {{164, 110}, {fractions(0, 0, 1, 1)}}, {{100, 110}, {zone(0x101)}}}},
        {"bands: a band without a neighbour is no span", 0x10, 0,
         {{{100, 110}, {zone(0x101)}}, {{45, 110}, {}}}},
    };
    // Each case starts from a fresh targeting object, so the remembered target and entry region of
    // one case never carry into the next.
    for (const Case& c : cases) {
        VMK::PanelTargeting targeting;
        const std::map<int, VMK::PanelFrame> frames = (c.flags & 0x8) ? framesOf(kSlots) : std::map<int, VMK::PanelFrame>{};
        const VMK::PanelMaps maps{kSlots, kMiniatures, frames};
        // Copied so the lambda can capture it by value; it returns the same flags for every screen
        // and zone asked about.
        const unsigned screenFlags = c.screenFlags;
        int step = 0;
        for (const Step& s : c.path) {
            bool redraw = false;
            // hover returns the posts for this step and reports through redraw whether the panel
            // picture must be drawn again.
            const std::vector<PanelPost> posts =
                targeting.hover(s.point, maps, c.flags, [screenFlags](int, int) { return screenFlags; }, redraw);
            // The step number and the rendered posts say which point of which path went wrong.
            EXPECT_TRUE(matches(posts, s.posts)) << c.what << ", step " << step << ": " << describe(posts);
            ++step;
        }
    }
}

// Flags 0x1, 0x8 and 0x10 switch on regions, monitor frames and bands together, as in the
// single-feature cases above.
TEST(SendToPanelTargetingTest, TheHighlightFollowsTheTargetAndTheTargetsAreKeptForTheDrop)
{
    VMK::PanelTargeting targeting;
    const std::map<int, VMK::PanelFrame> frames = framesOf(kSlots);
    const VMK::PanelMaps maps{kSlots, kMiniatures, frames};
    const auto none = [](int, int) { return 0u; };
    bool redraw = false;
    // The first target sets redraw, and the highlight is the hovered zone in panel coordinates,
    // 167-292 by 40-180.
    targeting.hover({170, 110}, maps, 0x1 | 0x8 | 0x10, none, redraw);
    EXPECT_TRUE(redraw);
    EXPECT_EQ(edges(targeting.highlight()), (Edges{167, 40, 292, 180}));
    targeting.hover({180, 110}, maps, 0x1 | 0x8 | 0x10, none, redraw);
    // After the entry hover at (180,110), (230,50) lies in the top fifth, so the highlight becomes
    // the top half: 40 + 140 / 2 = 110.
    targeting.hover({230, 50}, maps, 0x1 | 0x8 | 0x10, none, redraw);
    EXPECT_EQ(edges(targeting.highlight()), (Edges{167, 40, 292, 110})); // the top half
    // A right edge of -1 marks that no span target is kept.
    EXPECT_EQ(targeting.spanTarget().right, -1);

    // The left band of the second monitor's frame: its left half, kept as the edge target.
    targeting.hover({312, 100}, maps, 0x1 | 0x8 | 0x10, none, redraw);
    // Slot 2 starts at 316 and its miniature at 8, so its content starts at 324 and is 260 - 8 =
    // 252 wide; the left half ends at 324 + 126 = 450.
    EXPECT_EQ(edges(targeting.edgeTarget()), (Edges{324, 40, 450, 180}));
    EXPECT_EQ(targeting.targetScreen(), 2);
    EXPECT_TRUE(targeting.highlightShown());
    // resetTargets clears the edge target back to -1 and the target screen back to 0.
    targeting.resetTargets();
    EXPECT_EQ(targeting.edgeTarget().right, -1);
    EXPECT_EQ(targeting.targetScreen(), 0);
}

TEST(SendToPanelTargetingTest, TheDropSnapsIntoTheZoneAndRegionUnderTheCursor)
{
    const std::map<int, VMK::PanelFrame> noFrames;
    const VMK::PanelMaps maps{kSlots, kMiniatures, noFrames};
    const auto none = [](int, int) { return 0u; };
    VMK::PanelTargeting targeting;
    bool redraw = false;
    // The first hover shows the zone whole, the second records the centre as the entry region, and
    // the third, in the top fifth, selects region 1.
    for (POINT p : {POINT{200, 110}, POINT{202, 110}, POINT{230, 45}})
        targeting.hover(p, maps, 0x1, none, redraw);
    // The drop returns the hovered zone with its region and hides the highlight.
    auto dropped = targeting.drop({230, 45}, maps, none);
    ASSERT_TRUE(dropped);
    EXPECT_EQ(dropped->screen, 1);
    EXPECT_EQ(dropped->hit, 0x102);
    EXPECT_EQ(dropped->region, 1);
    EXPECT_FALSE(targeting.highlightShown());

    // Elsewhere than the hovered zone the whole zone; between slots nothing; zone 2 of a monitor
    // taking only zone 1 nothing.
    dropped = targeting.drop({100, 45}, maps, none);
    ASSERT_TRUE(dropped);
    // (100,45) is in the top fifth of zone 1 too, but since zone 1 was not the hovered zone the
    // drop takes it whole, region 0.
    EXPECT_EQ(dropped->hit, 0x101);
    EXPECT_EQ(dropped->region, 0);
    // x 310 lies between slot 1 (ending at 300) and slot 2 (starting at 316).
    EXPECT_FALSE(targeting.drop({310, 100}, maps, none));
    // (200,100) is in zone 2 of screen 1, and flags 0x40 refuse every zone but zone 1.
    EXPECT_FALSE(targeting.drop({200, 100}, maps, [](int, int) { return 0x40u; }));
}

// A 100 by 100 zone has 20-pixel fifths: the four sides give 1 top, 2 bottom, 3 left and 4 right,
// the corners 5 to 8, the middle 0, and a point outside gives -1.
TEST(SendToPanelTargetingTest, RegionsOfAZoneByItsFifths)
{
    struct Case {
        RECT zone;
        POINT point;
        int region;
    };
    // At 39 pixels wide the left and right fifths are not used, so (2,50) is the middle and (2,10)
    // is the top rather than a corner; the same holds for top and bottom at 39 pixels high.
    const Case cases[] = {
        {{0, 0, 100, 100}, {10, 50}, 3},  {{0, 0, 100, 100}, {50, 10}, 1},  {{0, 0, 100, 100}, {10, 10}, 5},
        {{0, 0, 100, 100}, {90, 10}, 6},  {{0, 0, 100, 100}, {10, 90}, 7},  {{0, 0, 100, 100}, {90, 90}, 8},
        {{0, 0, 100, 100}, {50, 90}, 2},  {{0, 0, 100, 100}, {90, 50}, 4},  {{0, 0, 100, 100}, {50, 50}, 0},
        {{0, 0, 100, 100}, {101, 50}, -1},
        // 39 wide, 100 high: only the top and bottom fifths.
        {{0, 0, 39, 100}, {2, 50}, 0},    {{0, 0, 39, 100}, {2, 10}, 1},    {{0, 0, 39, 100}, {37, 95}, 2},
        // 100 wide, 39 high: only the left and right fifths.
        {{0, 0, 100, 39}, {50, 2}, 0},    {{0, 0, 100, 39}, {2, 2}, 3},     {{0, 0, 100, 39}, {99, 38}, 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VMK::cellRegion(c.zone, c.point), c.region)
            << c.zone.right << "x" << c.zone.bottom << " at " << c.point.x << "," << c.point.y;
}

// Slot 1 is 268 by 156, and the fractions come from its content 8 pixels in on each side, 40-292
// by 40-180: left (40 - 40) / 252 = 0, top (110 - 40) / 140 = 0.5, width 126 / 252 = 0.5, height
// 70 / 140 = 0.5.
TEST(SendToPanelTargetingTest, FractionsNeedASlotThatShrinksToSomething)
{
    // Slot 3 is only 15 wide, so taking 8 pixels from each side leaves nothing and its fractions
    // are refused.
    const std::map<int, VMK::DPSlot> slots{{1, {0, RECT{32, 32, 300, 188}}}, {3, {0, RECT{0, 0, 15, 40}}}};
    VMK::DPDropRect rect{};
    ASSERT_TRUE(VMK::dropFractions(slots, 1, RECT{40, 110, 166, 180}, rect));
    EXPECT_EQ(rect.monitor, 1);
    EXPECT_FLOAT_EQ(rect.left, 0.0f);
    EXPECT_FLOAT_EQ(rect.top, 0.5f);
    EXPECT_FLOAT_EQ(rect.width, 0.5f);
    EXPECT_FLOAT_EQ(rect.height, 0.5f);
    // Set to a value that is not 0 first, to show that a failed call resets monitor rather than
    // leaving it as it was.
    rect.monitor = 7;
    EXPECT_FALSE(VMK::dropFractions(slots, 2, RECT{0, 0, 1, 1}, rect));
    EXPECT_EQ(rect.monitor, 0);
    EXPECT_FALSE(VMK::dropFractions(slots, 3, RECT{0, 0, 1, 1}, rect));
}

} // namespace
