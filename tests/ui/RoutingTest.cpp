// Page names reach view models through the presenter: the split at the first dot, "this" in any
// case, the fall-back to "default", restriction while the DDC/CI plug-in enumerates, zoom steps
// and broadcasts between dialogs.
#include "UiFixture.h"

namespace {

using test::RecordingDdcViewModel;
using test::RecordingViewModel;

const std::wstring kZoomAnswer = LR"({"name":"this.zoom","value":100,"min":20,"max":400,"supported":1})";

class RoutingTest : public test::UiTest {
protected:
    void SetUp() override
    {
        startProduct();
        openDialog();
        // The product registers the real "display" and "ddc"; these record what reaches a view
        // model that needs no DDC/CI and a DDC/CI client.
        display = new RecordingViewModel(L"{display}");
        ddc = new RecordingDdcViewModel(L"{ddc}");
        presenter().registerViewModel(L"recorded_display", display, {L"recorded_adjust"});
        presenter().registerViewModel(L"recorded_ddc", ddc);
    }

    std::wstring getData(const std::wstring& name) { return external(L"getData", {name}); }

    RecordingViewModel* display = nullptr;  // owned by the presenter
    RecordingDdcViewModel* ddc = nullptr;   // owned by the presenter
};

TEST_F(RoutingTest, NamesReachTheirViewModelsTheDefaultOrThePresenter)
{
    // A recording view model in place of the brand's default shows what the fall-back receives.
    presenter().deleteViewModels();
    auto* fallback = new RecordingViewModel(L"{default}");
    display = new RecordingViewModel(L"{display}");
    presenter().registerViewModel(L"default", fallback);
    presenter().registerViewModel(L"display", display, {L"adjust"});

    struct Case {
        std::wstring name;
        std::wstring answer;
    };
    const Case cases[] = {
        {L"THIS.zoom", kZoomAnswer},       // "this" compares without case
        {L"this.ZOOM", L""},               // the member "zoom" is exact
        {L"display.brightness", L"{display}"},
        {L"adjust.contrast", L"{display}"}, // an alias
        {L"foo.bar", L"{default}"},
        {L"info.display", L"{default}"},
        {L"plain", L"{default}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(getData(c.name), c.answer) << std::string(c.name.begin(), c.name.end());
    EXPECT_EQ(display->members, (std::vector<std::wstring>{L"brightness", L"contrast"}));
    // The default gets the whole name when no view model had its first word.
    EXPECT_EQ(fallback->members, (std::vector<std::wstring>{L"foo.bar", L"info.display", L"plain"}));
}

TEST_F(RoutingTest, WhileRestrictedOnlyWhatNeedsNoDdcAnswers)
{
    presenter().setRestricted(true);
    EXPECT_EQ(getData(L"recorded_ddc.vcp16"), L"");
    EXPECT_TRUE(ddc->members.empty());
    EXPECT_EQ(getData(L"this.zoom"), kZoomAnswer);
    EXPECT_EQ(getData(L"recorded_display.brightness"), L"{display}");
    EXPECT_EQ(external(L"setData", {L"recorded_display.brightness", L"1"}), L"true");
    // The default view model answers what it knows without the DDC/CI plug-in, and holds back
    // the display details, which read VCP values.
    EXPECT_EQ(getData(L"info.display"), L"");
    EXPECT_EQ(getData(L"info.prod_version"), LR"({"name":"info.prod_version","value":""})");

    presenter().setRestricted(false);
    EXPECT_EQ(getData(L"recorded_ddc.vcp16"), L"{ddc}");
    EXPECT_EQ(ddc->members, (std::vector<std::wstring>{L"vcp16"}));
    EXPECT_NE(getData(L"info.display"), L"");
}

TEST_F(RoutingTest, ANameTheAllowSetDropsWaitsWhileRestricted)
{
    presenter().setRestricted(true);
    presenter().allowName(false, L"recorded_display");
    EXPECT_EQ(getData(L"recorded_display.brightness"), L"");
    presenter().allowName(true, L"recorded_display");
    EXPECT_EQ(getData(L"recorded_display.brightness"), L"{display}");
}

TEST_F(RoutingTest, DeletedViewModelsLeaveNoAliasOrAllowedNameBehind)
{
    presenter().deleteViewModels();
    EXPECT_EQ(getData(L"adjust.contrast"), L""); // no alias into a deleted view model
    // A name registered again by a DDC/CI client is no longer allowed through.
    presenter().registerViewModel(L"display", new RecordingDdcViewModel(L"{ddc display}"));
    presenter().setRestricted(true);
    EXPECT_EQ(getData(L"display.vcp16"), L"");
    presenter().setRestricted(false);
    EXPECT_EQ(getData(L"display.vcp16"), L"{ddc display}");
}

TEST_F(RoutingTest, ZoomStepsStayWithinTwentyAndFourHundred)
{
    struct Case {
        const wchar_t* command;
        int zoom;
        std::vector<int> set;
    };
    const Case cases[] = {
        {L"this.zoom_in", 334, {400}},
        {L"this.zoom_in", 335, {}},
        {L"this.zoom_out", 25, {20}},
        {L"this.zoom_out", 24, {}},
        {L"this.ZOOM_IN", 100, {120}},
    };
    for (const Case& c : cases) {
        zoom().zoom = c.zoom;
        zoom().zoomsSet.clear();
        external(L"call", {c.command, L""});
        EXPECT_EQ(zoom().zoomsSet, c.set) << c.zoom;
    }
}

TEST_F(RoutingTest, ThePageSetsItsZoomWithinTheRange)
{
    EXPECT_EQ(external(L"setData", {L"this.zoom", L"150"}), L"true");
    EXPECT_EQ(external(L"setData", {L"this.zoom", L"401"}), L"false");
    EXPECT_EQ(external(L"setData", {L"this.zoom", L"19"}), L"false");
    EXPECT_EQ(external(L"setData", {L"this.zoom", L"abc"}), L"false");
    EXPECT_EQ(zoom().zoomsSet, std::vector<int>{150});
    zoom().dpi = 144;
    EXPECT_EQ(getData(L"this.DPI"), LR"({"name":"this.dpi","value":150})");
}

TEST_F(RoutingTest, ABroadcastCallsItsJsFunctionInEveryDialog)
{
    openDialog();
    for (size_t i = 0; i < 2; ++i)
        pageAt(i).defineFunction(L"js_refresh", nullptr);

    external(L"call", {L"this.broadcast", L"js_refresh,1,,2"});
    pump();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(pageAt(i).callsOf(L"js_refresh"), (std::vector<std::vector<std::wstring>>{{L"1", L"", L"2"}}));

    for (size_t i = 0; i < 2; ++i)
        pageAt(i).clearCalls();
    external(L"call", {L"this.broadcast", L"js_refresh,"});
    pump();
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(pageAt(i).callsOf(L"js_refresh"), (std::vector<std::vector<std::wstring>>{{}}));
}

TEST_F(RoutingTest, TheDdcChangeNoticeBecomesAPageCookie)
{
    page().defineFunction(L"this.ddc_changed", nullptr);
    presenter().callJs(L"this.ddc_changed", L"1");
    pump();
    EXPECT_TRUE(page().calls().empty());
    EXPECT_EQ(presenter().getCookie(L"this.ddc_changed"), L"1");
    std::wstring out;
    EXPECT_TRUE(presenter().VMK::Presenter::call(std::wstring(L"getcookie"), L"this.ddc_changed", out));
    EXPECT_EQ(out, L"1");
}

} // namespace
