// The "dp" view model over stand-in plug-ins: its answers and the commands it passes to the
// partition, the notices it pushes, the brand's template, and the custom layout's picture as
// the exact SVG text the page gets.
#include "FakeDdcPlugins.h"
#include "ViewModelRequests.h"

#include "support/DisplayDefaults.h"
#include "support/PartitionDefaults.h"
#include "support/PluginStandIn.h"

#include <DPPlugin_TAVO.h>
#include <DataEventArgs.h>
#include <PartitionChangedEventArgs.h>
#include <PartitionSaveArgs.h>

#include <viewmodels/CustomLayoutSvg.h>
#include <viewmodels/vmDP_TAVO.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

using test::Request;
using VMK::ZoneList;

constexpr DWORD kCurrentScreenId = 0x10001; // screen 2
constexpr DWORD kOtherScreenId = 0x10000;   // screen 1

// Screens 1 and 2 by display id; the current one is screen 2.
class TwoScreens : public test::PluginStandIn<VMK::kDisplaysPluginId>, public test::DisplayDefaults {
public:
    // Returns `current`, a display id by default; tests overwrite it with an unknown id (0x10002)
    // or a bare index (1) to see how the view model resolves the current screen.
    DWORD getCurrentScreen() override { return current; }
    // Index 1 gives 0x10000 and index 2 gives 0x10001; any other index gives 0.
    DWORD getScreenId(int index) override { return index == 1 ? kOtherScreenId : index == 2 ? kCurrentScreenId : 0; }
    // Any value other than the two known ids maps to 3, so 0x10002 reads as screen 3.
    int getScreenIndex(DWORD display) override { return display == kCurrentScreenId ? 2 : display == kOtherScreenId ? 1 : 3; }

    // Public so a test can move the current screen between requests.
    DWORD current = kCurrentScreenId;
};

// The brand's partition class with its operations recorded; never started.
class RecordingBrandPartition : public VMK::DPPlugin_TAVO {
public:
    using DPPlugin_TAVO::DPPlugin_TAVO;

    // Records "getLayout <monitor>", then the comma operator returns `layout`; the monitor
    // recorded is whatever the view model passed, 0 in these tests.
    int getLayout(int monitor) override { return record(L"getLayout", monitor), layout; }
    // Records the call and echoes the requested value back as the result.
    int setLayout(int monitor, int value) override { return record(L"setLayout", monitor, value), value; }
    // Not recorded, so reads of en_dp leave no trace in `calls`; only setEnabled does.
    bool isEnabled() override { return enabled; }
    // std::to_wstring of the bool records "setEnabled 0" or "setEnabled 1".
    void setEnabled(bool on) override { record(L"setEnabled", on); }
    void showGrids() override { record(L"showGrids"); }
    void editGrids(int monitor) override { record(L"editGrids", monitor); }
    // Copies `custom` out and reports success each time, so each get_custom_svg draws whatever the
    // test last placed in `custom`.
    bool getCustomZones(int monitor, ZoneList& zones) override
    {
        record(L"getCustomZones", monitor);
        zones = custom;
        return true;
    }
    // Where applying a template starts; no template has a table here.
    bool getLayoutFractions(int layout, ZoneList&) override { return record(L"getLayoutFractions", layout), false; }
    // Writes straight into the base class's template store, giving a monitor a template type
    // without going through the view model.
    void storeTemplate(int monitor, DWORD type) { templates().set(monitor, type); }

    // Starts as kNoLayout, which the view model reports to the page as value -1.
    int layout = kNoLayout;
    bool enabled = true;
    ZoneList custom;
    // Each entry is the operation name followed by each argument, space-separated; setLayout(0,
    // 12) becomes "setLayout 0 12".
    std::vector<std::wstring> calls; // "operation argument..." in order

private:
    // The fold expression appends " " plus std::to_wstring of each argument in order; with no
    // arguments the name stands alone, as in "showGrids".
    template <class... Args>
    void record(const wchar_t* operation, Args... args)
    {
        std::wstring call = operation;
        ((call += L" " + std::to_wstring(args)), ...);
        calls.push_back(call);
    }
};

// The partition without the brand's class: only its interface.
class PlainPartition : public test::PluginStandIn<VMK::kPartitionPluginId>, public test::PartitionDefaults {
public:
    // A fixed 3, so a partition answer without the brand's class is recognisable as value 3.
    int getLayout(int) override { return 3; }
};

class PartitionProduct : public test::BusProduct {
public:
    VMK::IPlugin* getPlugin(int id) override
    {
        if (id == VMK::kDisplaysPluginId)
            return &displays;
        // The cast gives the conditional's two operands a common type.
        if (id == VMK::kPartitionPluginId)
            return plain ? static_cast<VMK::IPlugin*>(&plainPartition) : &partition;
        return nullptr;
    }

    TwoScreens displays;
    RecordingBrandPartition partition{this};
    PlainPartition plainPartition;
    // The test that sets this builds and initializes a fresh view model afterwards, since the
    // fixture's was initialized in SetUp with the brand class.
    bool plain = false;
};

class PartitionViewModelTest : public ::testing::Test {
protected:
    void SetUp() override { viewModel.init(&product); }

    PartitionProduct product;
    test::FakePresenter presenter;
    // Members are constructed in declaration order, so `presenter` and `product` exist before the
    // view model, and the view model is destroyed before them.
    VMK::vmDP_TAVO viewModel{&presenter};
};

// The fixed prefix of every custom-layout SVG: a 580 x 312 view box with a grey background; each
// case's lines follow it, then "</g></svg>".
const std::wstring kSvgHead =
    L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
    L"<!DOCTYPE svg PUBLIC \"-//W3C//DTD SVG 1.1//EN\" \"http://www.w3.org/Graphics/SVG/1.1/DTD/svg11.dtd\">\n"
    L"<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
    L"x=\"0px\" y=\"0px\" viewBox=\"0 0 580 312\" enable-background=\"new 0 0 580 312\" xml:space=\"preserve\" "
    L"preserveAspectRatio=\"none\">\n"
    L"<g id=\"background_off\">\n"
    L"<rect y=\"0\" fill=\"#BBBBBB\" width=\"580\" height=\"312\"/>\n"
    L"</g>\n"
    L"<g id=\"custom_partition\">\n";

TEST_F(PartitionViewModelTest, RequestsAnswerAsThePageExpectsAndActOnTheCurrentScreen)
{
    // A non-default layout so the first "partition" read has a number to show.
    product.partition.layout = 7;
    using R = Request;
    // Each row is the request kind, member, argument and the expected return text; "Partition",
    // "EN_DP" and "Identify" reach no plug-in operation, so member names match only in lower case.
    test::expectAnswers(viewModel, {
        // The layout and the switch answer false; their text still goes to the page.
        {R::Get, L"partition", L"", L"false"},
        {R::Get, L"en_dp", L"", L"false"},
        {R::Get, L"Partition", L"", L"false"},
        {R::Set, L"partition", L"12", L"false"},
        {R::Set, L"partition", L"abc", L"false"},
        {R::Set, L"en_dp", L"0", L"false"},
        {R::Set, L"en_dp", L"7", L"false"},
        {R::Set, L"en_dp", L"off", L"false"},
        {R::Set, L"EN_DP", L"1", L"false"},
        {R::Call, L"identify", L"", L"false"},
        {R::Call, L"customize", L"", L"false"},
        {R::Call, L"set_partition", L"abc", L"false"},
        {R::Call, L"set_partition", L"-1", L"false"},
        {R::Call, L"set_partition", L" 14 zones", L"false"},
        {R::Call, L"set_template", L"57", L"true "}, // a template the plug-in has no table for
        {R::Call, L"set_template", L"x", L"true "},
        {R::Call, L"Identify", L"", L"false"},
    });
    // The rows in order: get partition gives getLayout 0; set partition "12" gives 12 and "abc"
    // gives 0; en_dp "0", "7" and "off" give 0, 1, 0; identify gives showGrids; customize gives
    // editGrids 0; set_partition "abc", "-1" and " 14 zones" give 0, -1 and 14; set_template "57"
    // and "x" give getLayoutFractions 57 and 0.
    EXPECT_EQ(product.partition.calls,
              (std::vector<std::wstring>{L"getLayout 0", L"setLayout 0 12", L"setLayout 0 0", L"setEnabled 0", L"setEnabled 1",
                                         L"setEnabled 0", L"showGrids", L"editGrids 0", L"setLayout 0 0",
                                         L"setLayout 0 -1", L"setLayout 0 14", L"getLayoutFractions 57",
                                         L"getLayoutFractions 0"}));

    std::wstring out;
    // getData answers false yet still fills `out` with the page's text.
    EXPECT_FALSE(viewModel.getData(L"partition", out));
    EXPECT_EQ(out, LR"({"name":"dp.partition","value":7})");
    // kNoLayout reaches the page as -1.
    product.partition.layout = VMK::IDesktopPartition::kNoLayout;
    EXPECT_FALSE(viewModel.getData(L"partition", out));
    EXPECT_EQ(out, LR"({"name":"dp.partition","value":-1})");
    EXPECT_FALSE(viewModel.getData(L"en_dp", out));
    EXPECT_EQ(out, LR"({"name":"dp.en_dp","value":1})");
    product.partition.enabled = false;
    EXPECT_FALSE(viewModel.getData(L"en_dp", out));
    EXPECT_EQ(out, LR"({"name":"dp.en_dp","value":0})");
}

TEST_F(PartitionViewModelTest, TheTemplateIsTheCurrentScreensOrTheQuarters)
{
    // Screen 2, the current one, holds template 16; screen 1 holds 12.
    product.partition.storeTemplate(2, 16);
    product.partition.storeTemplate(1, 12);
    // The current screen comes as a display id and is looked up by its index.
    test::expectAnswers(viewModel, {{Request::Get, L"template", L"", LR"({"name":"dp.template","supported":1,"value":16})"}});
    // An unknown id resolves to screen 3, which has no stored template, so the answer falls back
    // to 4.
    product.displays.current = 0x10002; // screen 3, which has no template
    test::expectAnswers(viewModel, {{Request::Get, L"template", L"", LR"({"name":"dp.template","supported":1,"value":4})"}});
    // A value of 1 is taken as an index as it stands, giving screen 1's template, 12.
    product.displays.current = 1; // already an index
    test::expectAnswers(viewModel, {{Request::Get, L"template", L"", LR"({"name":"dp.template","supported":1,"value":12})"}});
}

TEST_F(PartitionViewModelTest, WithoutTheBrandsClassTheBrandMembersAnswerFalse)
{
    product.plain = true;
    VMK::vmDP_TAVO plain(&presenter);
    plain.init(&product);
    using R = Request;
    test::expectAnswers(plain, {
        {R::Get, L"template", L"", L"false"},
        {R::Call, L"set_template", L"16", L"false"},
        {R::Call, L"get_custom_svg", L"", L"false"},
    });
    std::wstring out;
    // The layout still answers through the plain interface, giving 3.
    plain.getData(L"partition", out);
    EXPECT_EQ(out, LR"({"name":"dp.partition","value":3})");

    // No product at all: nothing answers and nothing breaks.
    VMK::vmDP_TAVO alone(&presenter);
    // Initialized with no product: each listed request answers false.
    alone.init(nullptr);
    out.clear();
    test::expectAnswers(alone, {
        {R::Get, L"partition", L"", L"false"},
        {R::Get, L"template", L"", L"false"},
        {R::Set, L"en_dp", L"1", L"false"},
        {R::Call, L"identify", L"", L"false"},
        {R::Call, L"get_custom_svg", L"", L"false"},
    });
}

TEST_F(PartitionViewModelTest, NoticesReachThePageOnlyForTheCurrentScreen)
{
    // Who fires the event, its arguments, and the updates the page should receive.
    struct Case {
        int publisher;
        VMK::DataEventArgs* args;
        std::vector<std::wstring> pushed;
    };
    // Screen 2 is current, so only this change is pushed, carrying "disp":2; screens 1 and 0 push
    // nothing.
    VMK::PartitionChangedEventArgs current(2, 5);
    VMK::PartitionChangedEventArgs other(1, 5);
    VMK::PartitionChangedEventArgs zero(0, 5);
    // A plain DataEventArgs under the same key pushes nothing, unlike the
    // PartitionChangedEventArgs above.
    VMK::DataEventArgs notChangeArgs(L"partition_changed");
    VMK::DataEventArgs onOff(L"dp_on_off");
    VMK::DataEventArgs changed(L"dp_changed");
    VMK::DataEventArgs saved(L"dp_custom_saved");
    VMK::DataEventArgs snapped(L"SnapToGrid");
    // Only publisher 1's events reach the page; the same keys from publishers 2 and 3 push
    // nothing.
    const std::vector<Case> cases = {
        {1, &current, {LR"({"name":"dp.partition","value":5,"disp":2})"}},
        {1, &other, {}},
        {1, &zero, {}},
        {1, &notChangeArgs, {}},
        {1, &onOff, {LR"({"name":"dp.en_dp","value":1})"}},
        {1, &changed, {LR"({"name":"dp.evt_refresh","value":1,"supported":1})"}},
        {1, &saved, {LR"({"name":"dp.save_partition","value":1,"supported":1})"}},
        {1, &snapped, {}},
        {2, &onOff, {}},
        {3, &saved, {}},
    };
    for (const Case& c : cases) {
        // Cleared before each event, so each case compares only its own pushes.
        presenter.updates.clear();
        product.fireDataEvent(c.publisher, c.args);
        EXPECT_EQ(presenter.updates, c.pushed) << c.publisher << " " << test::narrow(c.args->key);
    }
    presenter.updates.clear();
    // The en_dp notice reads isEnabled when it fires, so it now carries 0.
    product.partition.enabled = false;
    product.fireDataEvent(1, &onOff);
    EXPECT_EQ(presenter.updates, std::vector<std::wstring>{LR"({"name":"dp.en_dp","value":0})"});
}

// What became of the person's latest change of the partition's settings is the notice's text,
// by its outcome and reason; the page's first look reads the plug-in's last one.
TEST_F(PartitionViewModelTest, TheSaveNoticeTellsWhatBecameOfTheLatestChange)
{
    // The shared middle of the in-memory texts; each case appends what the save waits for.
    const std::wstring inMemory = L"the change could not be kept beside it: it waits in memory only and is lost if "
                                  L"Monovue ends before ";
    // An error with no wording of its own shows its number, 31 for ERROR_GEN_FAILURE; written()
    // pushes an empty text rather than no notice.
    const struct {
        VMK::SaveAnswer answer;
        std::wstring text;
    } cases[] = {
        {VMK::SaveAnswer::waiting(),
         L"The file is in use by another program. The change will be saved when it is free."},
        {{VMK::SaveOutcome::Waiting, ERROR_DISK_FULL},
         L"The layout could not be saved: the disk is full. The change will be saved when there is room."},
        {{VMK::SaveOutcome::Waiting, ERROR_ACCESS_DENIED},
         L"The layout could not be saved: its file or folder cannot be written. The change will be saved when it "
         L"can be."},
        {{VMK::SaveOutcome::Waiting, ERROR_GEN_FAILURE},
         L"The layout could not be saved (error 31). The change will be saved when the file can be written."},
        {VMK::SaveAnswer::waitingInMemory(), L"The file is in use by another program, and " + inMemory + L"the file is free."},
        {{VMK::SaveOutcome::WaitingInMemory, ERROR_DISK_FULL},
         L"The layout could not be saved: the disk is full, and " + inMemory + L"there is room."},
        {VMK::SaveAnswer::refused(ERROR_WRITE_FAULT), L"The setting was not saved: the settings could not be stored."},
        {VMK::SaveAnswer::written(), L""},
    };
    // Each save answer pushes exactly one dp.save_refused update carrying its text.
    for (const auto& c : cases) {
        presenter.updates.clear();
        VMK::PartitionSaveArgs told(c.answer);
        product.fireDataEvent(VMK::kPartitionPluginId, &told);
        EXPECT_EQ(presenter.updates, std::vector<std::wstring>{LR"({"name":"dp.save_refused","value":")" + c.text + L"\"}"});
    }
    std::wstring out;
    // Answers false and fills `out` with an empty value.
    EXPECT_FALSE(viewModel.getData(L"save_refused", out));
    EXPECT_EQ(out, LR"({"name":"dp.save_refused","value":""})");
}

TEST_F(PartitionViewModelTest, TheCustomLayoutIsDrawnAsTheExactSvgText)
{
    // Coordinates that are not numbers or are infinite, used below to build zones that must be
    // dropped.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A zone edge at 0.5 lands at 0.5 x 580 = 290.0 and runs the full height, 0 to 312.
    const std::wstring twoColumnsLine =
        L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"16.2647,16.2647\" "
        L"x1=\"290.0\" y1=\"0.0\" x2=\"290.0\" y2=\"312.0\"/>\n";
    struct Case {
        const char* what;
        ZoneList zones;
        std::wstring lines;
    };
    // Quarters trace: zone 1 draws its right edge (x 290, y 0 to 156) and bottom edge (y 156, x 0
    // to 290); zone 2 draws only its right edge (y 156 to 312), since its bottom lies on the
    // border; zone 3 draws only its bottom edge (x 290 to 580); zone 4 draws nothing. In the last
    // case, NaN, infinity, -0.5 and 1.5 drop four zones, leaving {0,0,0.5,1}, whose right edge is
    // the two-column line.
    const std::vector<Case> cases = {
        {"two columns", {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}, twoColumnsLine},
        {"one full zone", {{0, 0, 1, 1}}, L""},
        {"no zone", {}, L""},
        {"quarters: right edge, then bottom edge, of each zone",
         {{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}},
         L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"16.2647,16.2647\" "
         L"x1=\"290.0\" y1=\"0.0\" x2=\"290.0\" y2=\"156.0\"/>\n"
         L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"16.7059,16.7059\" "
         L"x1=\"0.0\" y1=\"156.0\" x2=\"290.0\" y2=\"156.0\"/>\n"
         L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"16.2647,16.2647\" "
         L"x1=\"290.0\" y1=\"156.0\" x2=\"290.0\" y2=\"312.0\"/>\n"
         L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"16.7059,16.7059\" "
         L"x1=\"290.0\" y1=\"156.0\" x2=\"580.0\" y2=\"156.0\"/>\n"},
        // 0.0175f x 580 is 10.1499996 in single precision (10.2 when multiplied in double).
        {"products in single precision", {{0, 0, 0.0175f, 1}, {0.0175f, 0, 1, 1}},
         L"<line fill=\"none\" stroke=\"#666666\" stroke-width=\"4\" stroke-dasharray=\"16.2647,16.2647\" "
         L"x1=\"10.1\" y1=\"0.0\" x2=\"10.1\" y2=\"312.0\"/>\n"},
        {"zones that are not fractions are left out",
         {{0, 0, nan, 1}, {0, 0, 0.5f, 1}, {0.5f, 0, 1, inf}, {0, -0.5f, 1, 0.5f}, {0.5f, 0, 1, 1.5f}},
         twoColumnsLine},
    };
    for (const Case& c : cases) {
        // Whatever is placed here is what getCustomZones hands the view model on the next call.
        product.partition.custom = c.zones;
        std::wstring out;
        EXPECT_TRUE(viewModel.call(L"get_custom_svg", L"", out)) << c.what;
        // Each call returns true and the whole text is the head, the case's lines and the closing
        // tags.
        EXPECT_EQ(out, kSvgHead + c.lines + L"</g></svg>") << c.what;
    }
    // Each drawing asks for monitor 0's zones.
    EXPECT_EQ(product.partition.calls.back(), L"getCustomZones 0");
}

} // namespace
