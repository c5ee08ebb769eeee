// The "ddc" view model's rules over stand-in plug-ins: its replies, its writes and their
// order, its commands' arguments, and the events it turns into page calls.
#include "FakeDdcPlugins.h"

#include <DataEventArgs.h>
#include <VcpEventArgs.h>

#include <viewmodels/DDC_VM_Tavo.h>
#include <viewmodels/JsonHelper.h>

#include <gtest/gtest.h>

#include <tuple>

namespace {

using Write = std::tuple<int, int, int>;
// The ids of the two displays the product lists. Page index 1 means kFirst and index 2 means
// kSecond. Members without an index act on the current display, which is keyed 0 in ddc's maps;
// for example, "vcp16" writes {0, 0x10, 55}.
constexpr int kFirst = 65537;
constexpr int kSecond = 65538;

// Each test gets a new product with both displays, a new storage and presenter, and a view model
// bound to that presenter, so tables recorded in one test never carry into the next.
class DdcViewModelTest : public ::testing::Test {
protected:
    DdcViewModelTest()
    {
        product.displays.add(kFirst);
        product.displays.add(kSecond);
        // The displays are added before init, so the view model starts against a product that
        // already lists both.
        viewModel.init(&product, &storage);
    }
    // Returns the reply, or the literal "false" when getData refuses. This lets a table compare a
    // refusal and a JSON reply in one column.
    std::wstring get(const std::wstring& member)
    {
        std::wstring out;
        return viewModel.getData(member, out) ? out : L"false";
    }
    // A successful call always starts with "true ", so "true " alone means success with empty
    // output, and "false" means the call was refused.
    std::wstring command(const std::wstring& name, const std::wstring& arguments)
    {
        std::wstring out;
        return viewModel.call(name, arguments, out) ? L"true " + out : L"false";
    }
    // The argument between code and maximum is always 0 here. The event is sent as coming from the
    // ddc plug-in, the only publisher whose events the view model turns into page calls (see the
    // event from publisher 7 below).
    void fireVcp(const std::wstring& key, int display, int code, int maximum, int current)
    {
        VMK::VcpEventArgs event(key, display, code, 0, maximum, current);
        product.fireDataEvent(VMK::kDdcPluginId, &event);
    }

    test::FakeDdcProduct product;
    test::FakeStorage storage;
    test::FakePresenter presenter;
    // Declared after presenter, and members initialise in declaration order, so the pointer it
    // gets is to an already constructed presenter.
    VMK::DDC_VM_Tavo viewModel{&presenter};
    // Binds into product, declared earlier. Tests fill listed (capabilities; an empty list is a
    // continuous control) and cache (min, max, current), then read back writes, calls, reads and
    // posted jobs.
    test::FakeDdc& ddc = product.ddc;
};

// Codes in member names are decimal: vcp16 reads 0x10, vcp20 reads 0x14, vcp18 reads 0x12. A code
// missing from listed replies "supported":0 whether or not the cache holds it. The dotted form
// refuses index 0 and index 3, since only two displays exist.
TEST_F(DdcViewModelTest, VcpRepliesFollowWhatTheCapabilitiesList)
{
    // Listed with no values, so the reply carries min and max from the cache: {0, 100, 40} gives
    // value 40, min 0, max 100.
    ddc.listed[{0, 0x10}] = {};
    ddc.cache[{0, 0x10}] = {0, 100, 40};
    // Listed with values, so the reply carries them as strings in place of min and max.
    ddc.listed[{0, 0x14}] = {5, 8, 11};
    ddc.cache[{0, 0x14}] = {0, 0, 8};
    ddc.listed[{kSecond, 0x12}] = {};
    ddc.cache[{kSecond, 0x12}] = {0, 100, 70};
    const struct {
        const wchar_t* member;
        const wchar_t* reply;
    } cases[] = {
        {L"vcp16", LR"({"name":"ddc.vcp16","disp":0,"supported":1,"value":40,"min":0,"max":100})"},
        {L"vcp20", LR"({"name":"ddc.vcp20","disp":0,"supported":1,"value":8,"values":["5","8","11"]})"},
        {L"vcp96", LR"({"name":"ddc.vcp96","disp":0,"supported":0})"},
        {L"vcp.2.18", LR"({"name":"ddc.vcp18","disp":2,"supported":1,"value":70,"min":0,"max":100})"},
        // One number after the dot is both the index and the code.
        {L"vcp.2", LR"({"name":"ddc.vcp2","disp":2,"supported":0})"},
        {L"vcp.0.16", L"false"},
        {L"vcp.3.16", L"false"},
        {L"cap20", LR"({"name":"ddc.cap20","supported":1,"values":["5","8","11"]})"},
        {L"cap16", LR"({"name":"ddc.cap16","supported":1})"},
        {L"batch18", LR"({"name":"ddc.batch18","values":["2"]})"},
        {L"batch99", LR"({"name":"ddc.batch99","values":[]})"},
        {L"supported", LR"({"name":"ddc.supported","supported":1,"value":0})"},
        {L"enumeration", LR"({"name":"ddc.enumeration","value":1})"},
        {L"unknown", L"false"},
    };
    // The streamed member length tells which table row failed.
    for (const auto& entry : cases)
        EXPECT_EQ(get(entry.member), entry.reply) << std::wstring(entry.member).size();
}

// The reply carries the page's number, not the monitor's. 0xF1, 0xF3, 0xF2 and 0xF0 give 1 to 4,
// and any other value, such as 0x01, gives 0. The maximum 0xFF still shows as 255.
TEST_F(DdcViewModelTest, OrientationOfTheBrandIsNumberedAsThePageShowsIt)
{
    ddc.listed[{0, 0xAA}] = {};
    for (auto [monitor, page] : {std::pair{0xF1, 1}, {0xF3, 2}, {0xF2, 3}, {0xF0, 4}, {0x01, 0}}) {
        ddc.cache[{0, 0xAA}] = {0, 0xFF, monitor};
        EXPECT_EQ(get(L"vcp170"), LR"({"name":"ddc.vcp170","disp":0,"supported":1,"value":)" + std::to_wstring(page) +
                                      LR"(,"min":0,"max":255})");
    }
}

// Six setData calls, but only four reach the plug-in. "vcp.3.16" names no display and "brightness"
// is no member, so both stop earlier. Only the two accepted writes appear in ddc.writes.
TEST_F(DdcViewModelTest, WritesAnswerWhetherThePluginTookThem)
{
    // Code 0x10 is listed on every display, so the index alone decides which display is written.
    for (int display : {0, kFirst, kSecond})
        ddc.listed[{display, 0x10}] = {};
    EXPECT_TRUE(viewModel.setData(L"vcp.2.16", L"30"));
    EXPECT_TRUE(viewModel.setData(L"vcp16", L"55"));
    EXPECT_FALSE(viewModel.setData(L"vcp.3.16", L"1"));
    EXPECT_FALSE(viewModel.setData(L"brightness", L"1"));
    // From here on the plug-in refuses writes. setData must then answer false even for a display
    // that lists the code.
    ddc.acceptsWrites = false;
    EXPECT_FALSE(viewModel.setData(L"vcp16", L"60"));
    EXPECT_FALSE(viewModel.setData(L"vcp.1.16", L"60"));
    EXPECT_EQ(ddc.writes, (std::vector<Write>{{kSecond, 0x10, 30}, {0, 0x10, 55}}));
    // Every write attempt tells the page to look again.
    EXPECT_EQ(presenter.jsCalls.size(), 4u);
    EXPECT_EQ(presenter.jsCalls.back(), (std::pair<std::wstring, std::wstring>{L"this.ddc_changed", L"1"}));
}

TEST_F(DdcViewModelTest, CommandsTakeOnlyTheirArgumentCounts)
{
    ddc.listed[{0, 0x10}] = {};
    const struct {
        const wchar_t* name;
        const wchar_t* arguments;
        const wchar_t* call; // nothing when the command does nothing
    } cases[] = {
        {L"set", L"16", nullptr},
        {L"set", L"16,1,2", nullptr},
        {L"set", L"16,20", L"write"},
        {L"batch_update", L"16,1", nullptr},
        {L"batch_update", L"16,1,2", L"get all 16 [65537,65538]"},
        {L"batch_reset", L"16", nullptr},
        {L"batch_reset", L"16,2", L"reset all 16 [65538]"},
        {L"batch_set", L"16,50", nullptr},
        {L"batch_set", L"16,50,2,5", L"set all 16 50 [65538,-1]"},
        {L"batch_change", L"16,-5,1,", L"step 16 -5 [65537]"},
        {L"reset", L"", L"reset 0 []"},
        {L"reset", L"16,,18,", L"reset 0 [16,0,18]"},
        {L"update", L"16", L"refresh 0 [16] mode 1"},
        {L"background_update", L"16", L"refresh 0 [16] mode 0"},
    };
    for (const auto& entry : cases) {
        ddc.calls.clear();
        ddc.writes.clear();
        // The reply is always "false". The streamed name shows which row failed.
        EXPECT_EQ(command(entry.name, entry.arguments), L"false") << entry.name;
        std::vector<std::wstring> made = ddc.calls;
        // A write is recorded as the single word "write", so one expected string covers both
        // plug-in calls and writes.
        if (!ddc.writes.empty())
            made.push_back(L"write");
        EXPECT_EQ(made, entry.call ? std::vector<std::wstring>{entry.call} : std::vector<std::wstring>{})
            << entry.name << L" " << entry.arguments;
    }
}

// getinfo "supported" answers 1 here with 0xDF listed on the current display. A named display list
// can be read only after it has been stored. It is kept in storage under "batch_displays_" plus
// the name, and a name with no indexes stores an empty string.
TEST_F(DdcViewModelTest, InformationSnapshotsAndStoredDisplayLists)
{
    ddc.listed[{0, 0xDF}] = {};
    EXPECT_EQ(command(L"getinfo", L"supported"), L"true 1");
    EXPECT_EQ(command(L"getinfo", L"other"), L"false");
    EXPECT_EQ(command(L"batch_change_init", L"16"), L"true ");
    EXPECT_EQ(command(L"batch_change_reset", L"16"), L"true ");
    // The snapshot and its clearing each reach the plug-in as one call, in command order.
    EXPECT_EQ(ddc.calls, (std::vector<std::wstring>{L"snapshot 16", L"clear snapshot"}));

    EXPECT_EQ(command(L"batch_get_disps", L"bright"), L"false");
    EXPECT_EQ(command(L"batch_set_disps", L"bright,1,2"), L"true ");
    EXPECT_EQ(command(L"batch_get_disps", L"bright"), L"true 1,2");
    EXPECT_EQ(command(L"batch_set_disps", L"plain"), L"true ");
    EXPECT_EQ(storage.strings.at(L"batch_displays_plain"), L"");
}

// Four events give two value updates and one sync call. The event from publisher 7 adds nothing.
// kFirst shows as "disp":1.
TEST_F(DdcViewModelTest, ValueEventsReachThePage)
{
    ddc.listed[{kFirst, 0x10}] = {};
    ddc.listed[{kFirst, 0x14}] = {5, 8};
    fireVcp(L"vcp16", kFirst, 0x10, 100, 45);
    // The sync key goes to ddc_sync_callback rather than to updates. Its reply adds "vcp" and the
    // listed values.
    VMK::VcpEventArgs sync(VMK::VcpEventArgs::kSyncKey, kFirst, 0x14, 0, 0, 8);
    product.fireDataEvent(VMK::kDdcPluginId, &sync);
    fireVcp(L"vcp16", kFirst, 0x10, 100, 46);
    product.fireDataEvent(7, &sync); // another publisher
    ASSERT_EQ(presenter.updates.size(), 2u);
    EXPECT_EQ(presenter.updates[0],
              LR"({"name":"ddc.vcp16","supported":1,"value":45,"disp":1,"supported":1,"max":100})");
    // One call only: the same sync event from publisher 7 was ignored.
    ASSERT_EQ(presenter.jsCalls.size(), 1u);
    EXPECT_EQ(presenter.jsCalls[0].first, L"ddc_sync_callback");
    EXPECT_EQ(presenter.jsCalls[0].second,
              LR"({"name":"ddc.vcp20","supported":1,"vcp":20,"value":8,"disp":1,"supported":1,"values":["5","8"]})");
}

// 0xF5 is never listed, yet its update carries a fixed seven-value list. A current value of 0,
// which is not in that list, comes out as 256, the list's first entry. A listed value such as 514
// passes through unchanged.
TEST_F(DdcViewModelTest, CrosshairColourHasTheMonitorsFixedList)
{
    fireVcp(L"vcp245", kSecond, 0xF5, 0, 0);
    fireVcp(L"vcp245", kSecond, 0xF5, 0, 514);
    ASSERT_EQ(presenter.updates.size(), 2u);
    EXPECT_EQ(presenter.updates[0], LR"({"name":"ddc.vcp245","supported":1,"value":256,"disp":2,"supported":0,)"
                                    LR"("values":["256","513","257","514","258","515","259"]})");
    EXPECT_NE(presenter.updates[1].find(LR"("value":514,)"), std::wstring::npos);
}

// The state is read once, at init. Running comes only from a plug-in event with the ddc id, which
// lifts the restriction and sends enumeration value 1.
TEST_F(DdcViewModelTest, AViewModelMadeWhileThePluginEnumeratesHoldsThePageBackUntilItRuns)
{
    // The main dialog opens at start while the plug-in still looks for the monitors.
    ddc.state = VMK::kPluginStarting;
    test::FakePresenter early;
    VMK::DDC_VM_Tavo whileEnumerating{&early};
    whileEnumerating.init(&product, &storage);
    EXPECT_TRUE(early.restricted);
    // The state is set to running before the event fires, as the plug-in would report it.
    ddc.state = VMK::kPluginRunning;
    product.firePluginEvent(VMK::kDdcPluginId, VMK::kPluginRunning);
    EXPECT_FALSE(early.restricted);
    EXPECT_EQ(early.updates, std::vector<std::wstring>{LR"({"name":"ddc.enumeration","value":1})"});

    // A view model made after the plug-in runs never restricts its page.
    test::FakePresenter late;
    VMK::DDC_VM_Tavo whileRunning{&late};
    whileRunning.init(&product, &storage);
    EXPECT_FALSE(late.restricted);
}

// Three ddc states give two enumeration updates: 0 restricts the page, and 1 and 2 together send a
// single value 1 and lift it. The displays plug-in's event changes neither.
TEST_F(DdcViewModelTest, EnumerationRestrictsThePageUntilItEnds)
{
    product.firePluginEvent(VMK::kDdcPluginId, 0);
    EXPECT_TRUE(presenter.restricted);
    product.firePluginEvent(VMK::kDdcPluginId, 1);
    product.firePluginEvent(VMK::kDdcPluginId, 2);
    product.firePluginEvent(VMK::kDisplaysPluginId, 0);
    EXPECT_FALSE(presenter.restricted);
    EXPECT_EQ(presenter.updates, (std::vector<std::wstring>{LR"({"name":"ddc.enumeration","value":0})",
                                                            LR"({"name":"ddc.enumeration","value":1})"}));
    // Only the enumeration state and the stored lists answer while restricted.
    EXPECT_FALSE(viewModel.readsDdc(L"enumeration"));
    EXPECT_FALSE(viewModel.readsDdc(L"batch_get_disps"));
    EXPECT_TRUE(viewModel.readsDdc(L"vcp16"));
    EXPECT_TRUE(viewModel.readsDdc(L"set"));
}

// Each comma-separated piece becomes one number. An empty or non-numeric piece becomes 0, and a
// final empty piece after the last comma is dropped. So "," gives {0} and "16," gives {16}.
TEST(DdcArgumentListTest, CommasCutTheTextIntoNumbers)
{
    using List = std::list<int>;
    EXPECT_EQ(VMK::DDC_VM::parseIntList(L""), List{});
    EXPECT_EQ(VMK::DDC_VM::parseIntList(L"16,"), List{16});
    EXPECT_EQ(VMK::DDC_VM::parseIntList(L"1,,x,-4"), (List{1, 0, 0, -4}));
    EXPECT_EQ(VMK::DDC_VM::parseIntList(L","), List{0});
}

// A page's value reaches the monitor only when it is a whole number the control takes there;
// anything else writes nothing and tells the page what was refused and why.
TEST_F(DdcViewModelTest, ValuesOutsideWhatTheMonitorTakesAreRefusedAndTold)
{
    // Continuous 0 to 100 on the current display.
    ddc.listed[{0, 0x10}] = {};
    ddc.cache[{0, 0x10}] = {0, 100, 40};
    // Discrete: only 0, 3 and 11 are taken.
    ddc.listed[{0, 0xDC}] = {0, 3, 11};
    ddc.cache[{0, 0xC6}] = {0, 255, 131}; // its application key opens the colour modes
    ddc.listed[{kSecond, 0x12}] = {};
    // kSecond's own range, narrower than the current display's.
    ddc.cache[{kSecond, 0x12}] = {0, 50, 20};
    const struct {
        const wchar_t* member;
        const wchar_t* value;
        const wchar_t* reason; // nullptr: written
    } cases[] = {
        {L"vcp16", L"abc", L"\u201Cabc\u201D is not a whole number."},
        {L"vcp16", L"1e30", L"\u201C1e30\u201D is not a whole number."},
        {L"vcp16", L"", L"\u201C\u201D is not a whole number."},
        {L"vcp16", L"4.5", L"\u201C4.5\u201D is not a whole number."},
        {L"vcp16", L"0x10", L"\u201C0x10\u201D is not a whole number."},
        {L"vcp16", L"99999999999999999999", L"\u201C99999999999999999999\u201D is not a whole number."},
        {L"vcp16", L"-5", L"-5 is outside the range 0 to 100."},
        {L"vcp16", L"101", L"101 is outside the range 0 to 100."},
        {L"vcp16", L" 100 ", nullptr},
        {L"vcp16", L"0", nullptr},
        {L"vcp220", L"99999", L"99999 is not one of the values 0, 3, 11."},
        {L"vcp220", L"11", nullptr},
        {L"vcp18", L"10", L"This monitor does not offer VCP 12."},
        // The second display's own range, not the current one's.
        {L"vcp.2.18", L"60", L"60 is outside the range 0 to 50."},
        {L"vcp.2.18", L"50", nullptr},
    };
    // Each row starts with empty writes and updates, so a row sees only its own effects.
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::wstring(entry.member) + L" " + entry.value);
        ddc.writes.clear();
        presenter.updates.clear();
        // An accepted value writes once and tells the page nothing. Leading and trailing spaces
        // are accepted, as " 100 " shows. A number too large to hold is refused as not whole
        // rather than as out of range. A code the display does not list gets a reason naming it in
        // hex: vcp18 gives "VCP 12".
        const bool written = viewModel.setData(entry.member, entry.value);
        if (!entry.reason) {
            EXPECT_TRUE(written);
            EXPECT_EQ(ddc.writes.size(), 1u);
            EXPECT_TRUE(presenter.updates.empty());
            continue;
        }
        EXPECT_FALSE(written);
        EXPECT_TRUE(ddc.writes.empty());
        ASSERT_EQ(presenter.updates.size(), 1u);
        // The refusal names the setting as "ddc." plus the member and repeats the raw text,
        // quoted.
        EXPECT_EQ(presenter.updates[0], L"{\"name\":\"evt.value_refused\",\"setting\":\"ddc." +
                                            std::wstring(entry.member) + L"\",\"value\":" +
                                            VMK::JsonHelper::quote(entry.value) + L",\"reason\":" +
                                            VMK::JsonHelper::quote(entry.reason) + L"}");
    }
    // The command form takes the same rule.
    ddc.writes.clear();
    // 250 is outside 0 to 100, so only the 25 reaches the monitor.
    EXPECT_EQ(command(L"set", L"16,250"), L"false");
    EXPECT_EQ(command(L"set", L"16,25"), L"false");
    EXPECT_EQ(ddc.writes, (std::vector<Write>{{0, 0x10, 25}}));
}

// Colour modes go only to a monitor whose application key (VCP C6: 131 or 132) opens them, in
// every form a page can send; the other maker's monitors list modes and keep them closed.
TEST_F(DdcViewModelTest, ColourModesReachOnlyAMonitorThatOpensThem)
{
    // Both displays list modes 3 and 11, so only the application key decides.
    ddc.listed[{0, 0xDC}] = {3, 11};
    ddc.listed[{kSecond, 0xDC}] = {3, 11};
    const std::wstring closed = L"This monitor does not take colour modes from Monovue.";
    const struct {
        int key;               // the current display's VCP C6; -1: not known yet
        const wchar_t* member; // empty: the "set" command
        bool written;
    } cases[] = {
        {-1, L"vcp220", false}, {0, L"vcp220", false},  {130, L"vcp220", false}, {131, L"vcp220", true},
        {132, L"vcp220", true}, {0, L"", false},        {131, L"", true},        {0, L"vcp.2.220", false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::to_wstring(entry.key) + L" " + entry.member);
        // The cache outlives each row, so the key is erased first. A -1 row then truly has no key.
        ddc.cache.erase({0, 0xC6});
        if (entry.key >= 0)
            ddc.cache[{0, 0xC6}] = {0, 255, entry.key};
        ddc.writes.clear();
        presenter.updates.clear();
        // An empty member means the "set" command, whose refusal still names the setting vcp220.
        if (*entry.member)
            EXPECT_EQ(viewModel.setData(entry.member, L"11"), entry.written);
        else
            command(L"set", L"220,11");
        EXPECT_EQ(ddc.writes.size(), entry.written ? 1u : 0u);
        const std::wstring setting = *entry.member ? entry.member : L"vcp220";
        EXPECT_EQ(presenter.updates, entry.written ? std::vector<std::wstring>{}
                                                   : std::vector<std::wstring>{L"{\"name\":\"evt.value_refused\",\"setting\":\"ddc." +
                                                                               setting + L"\",\"value\":\"11\",\"reason\":" +
                                                                               VMK::JsonHelper::quote(closed) + L"}"});
        // The page offers a choice exactly where a write is taken.
        EXPECT_NE(get(L"colour_mode_names").find(entry.key == 131 || entry.key == 132 ? L"\"writable\":1" : L"\"writable\":0"),
                  std::wstring::npos);
    }
    // The second display opened by its own key.
    ddc.cache[{kSecond, 0xC6}] = {0, 255, 132};
    ddc.writes.clear();
    EXPECT_TRUE(viewModel.setData(L"vcp.2.220", L"3"));
    EXPECT_EQ(ddc.writes, (std::vector<Write>{{kSecond, 0xDC, 3}}));
}

// Batch writes and resets of the colour mode leave out a monitor that keeps colour modes closed,
// and say so; with none left, nothing is sent (an empty reset would restore factory defaults).
TEST_F(DdcViewModelTest, BatchesAndResetsOfColourModesLeaveOutMonitorsThatKeepThemClosed)
{
    // kFirst opens colour modes (131) and kSecond keeps them closed (0). The current display has
    // no key at all.
    for (int display : {0, kFirst, kSecond})
        ddc.listed[{display, 0xDC}] = {3, 11};
    ddc.cache[{kFirst, 0xC6}] = {0, 255, 131};
    ddc.cache[{kSecond, 0xC6}] = {0, 255, 0};
    // Each expected refusal is built as refused, then the quoted value, then reason. Step and
    // reset rows carry "" as the value, since they send none.
    const std::wstring refused = L"{\"name\":\"evt.value_refused\",\"setting\":\"ddc.vcp220\",\"value\":";
    const std::wstring reason = L",\"reason\":" + VMK::JsonHelper::quote(L"This monitor does not take colour modes from Monovue.") + L"}";
    const struct {
        const wchar_t* name;
        const wchar_t* arguments;
        const wchar_t* call; // nothing when nothing is sent
        std::wstring told;   // empty when nothing is refused
    } cases[] = {
        {L"batch_set", L"220,11,1,2", L"set all 220 11 [65537]", refused + L"\"11\"" + reason},
        {L"batch_set", L"220,11,2", nullptr, refused + L"\"11\"" + reason},
        {L"batch_set", L"220,11,1", L"set all 220 11 [65537]", L""},
        {L"batch_set", L"16,50,1,2", L"set all 16 50 [65537,65538]", L""},
        // The monitor is sent the low byte: 0x83DC writes the colour mode too.
        {L"batch_set", L"33756,65283,2", nullptr,
         L"{\"name\":\"evt.value_refused\",\"setting\":\"ddc.vcp33756\",\"value\":\"65283\"" + reason},
        {L"batch_change", L"220,1,2,1", L"step 220 1 [65537]", refused + L"\"\"" + reason},
        {L"batch_reset", L"220,2", nullptr, refused + L"\"\"" + reason},
        {L"reset", L"16,220", L"reset 0 [16]", refused + L"\"\"" + reason},
        {L"reset", L"220", nullptr, refused + L"\"\"" + reason},
    };
    // Each row clears calls and updates. Leaving out one monitor still sends to the rest, while a
    // refusal that leaves no monitor sends nothing.
    for (const auto& entry : cases) {
        SCOPED_TRACE(std::wstring(entry.name) + L" " + entry.arguments);
        ddc.calls.clear();
        presenter.updates.clear();
        command(entry.name, entry.arguments);
        EXPECT_EQ(ddc.calls, entry.call ? std::vector<std::wstring>{entry.call} : std::vector<std::wstring>{});
        EXPECT_EQ(presenter.updates, entry.told.empty() ? std::vector<std::wstring>{} : std::vector<std::wstring>{entry.told});
    }
}

// The brand's dependent writes, all on the current display.
class BrandWriteTest : public DdcViewModelTest {
protected:
    BrandWriteTest()
    {
        // All eight codes are continuous controls on the current display, so any value is in
        // range.
        for (int code : {0x10, 0xEE, 0xF6, 0xF5, 0x97, 0x98, 0xEC, 0xF9})
            ddc.listed[{0, code}] = {};
    }
};

// The cached value of the written code decides the order. From 0, or with nothing cached, to
// non-zero, the other controls are zeroed first and the code is written last. Going to 0, the code
// is written first. Non-zero to non-zero writes only the code. Switching 0xF6 on sets 0x97 to 100,
// not 0. 0x10 has no dependents.
TEST_F(BrandWriteTest, SwitchingOnFromOffClearsTheOthersFirst)
{
    const struct {
        int code;
        int cached; // -1: nothing cached
        int value;
        std::vector<Write> writes;
    } cases[] = {
        {0xEE, 0, 1, {{0, 0xF6, 0}, {0, 0xF5, 0}, {0, 0x97, 0}, {0, 0x98, 0}, {0, 0xEE, 1}}},
        {0xEE, -1, 2, {{0, 0xF6, 0}, {0, 0xF5, 0}, {0, 0x97, 0}, {0, 0x98, 0}, {0, 0xEE, 2}}},
        {0xEE, 1, 0, {{0, 0xEE, 0}, {0, 0xF6, 0}, {0, 0xF5, 0}, {0, 0x97, 0}, {0, 0x98, 0}}},
        {0xEE, 1, 2, {{0, 0xEE, 2}}},
        {0xF6, 0, 3, {{0, 0xEE, 0}, {0, 0xF5, 0}, {0, 0x97, 100}, {0, 0x98, 0}, {0, 0xF6, 3}}},
        {0xF6, 2, 3, {{0, 0xF6, 3}}},
        {0x10, 0, 7, {{0, 0x10, 7}}},
    };
    for (const auto& entry : cases) {
        ddc.writes.clear();
        // Cleared each row, so only entry.code has a cached value. For example, row {0xEE, 1, 2}
        // sees 1 and writes once.
        ddc.cache.clear();
        if (entry.cached >= 0)
            ddc.cache[{0, entry.code}] = {0, 10, entry.cached};
        EXPECT_TRUE(viewModel.setData(L"vcp" + std::to_wstring(entry.code), std::to_wstring(entry.value)));
        EXPECT_EQ(ddc.writes, entry.writes) << entry.code << " " << entry.value;
    }
}

// The setData calls return before any read: the two writes leave two posted jobs. Running them in
// post order reads 0x97, 0x98, then 0x95, 0x96, and sends one vcp249 update with string values.
TEST_F(BrandWriteTest, ReadBacksWaitOnTheMonitorsThreadNotOnTheCaller)
{
    ddc.cache[{0, 0xF6}] = {0, 10, 1};
    EXPECT_TRUE(viewModel.setData(L"vcp246", L"2"));
    EXPECT_TRUE(viewModel.setData(L"vcp236", L"0"));
    // Nothing read yet: the reads are queued behind the writes.
    EXPECT_TRUE(ddc.reads.empty());
    ASSERT_EQ(ddc.posted.size(), 2u);
    for (auto& job : ddc.posted)
        job->run(nullptr);
    EXPECT_EQ(ddc.reads, (std::vector<test::FakeDdc::Key>{{0, 0x97}, {0, 0x98}, {0, 0x95}, {0, 0x96}}));
    EXPECT_EQ(presenter.updates, std::vector<std::wstring>{LR"({"name":"ddc.vcp249","supported":"1","value":"0"})"});
}

TEST_F(BrandWriteTest, DynamicCrosshairSettingAndHotkeys)
{
    // While the dynamic crosshair is off in storage, the hotkey writes nothing.
    VMK::DataEventArgs on(L"crosshair_on_hotkey");
    product.fireDataEvent(VMK::kDdcPluginId, &on);
    EXPECT_TRUE(ddc.writes.empty());

    // Stores "1" under dynamic_crosshair; the hotkeys read the switch from there.
    EXPECT_TRUE(viewModel.setData(L"vcp249", L"1"));
    EXPECT_EQ(storage.strings.at(L"dynamic_crosshair"), L"1");
    ddc.writes.clear();
    product.fireDataEvent(VMK::kDdcPluginId, &on);
    VMK::DataEventArgs off(L"crosshair_off_hotkey");
    product.fireDataEvent(VMK::kDdcPluginId, &off);

    // The on and off hotkeys together leave only the one write of 0xF9 = 1, and none through the
    // synchronous path. The page sees vcp249 go 0, 1, 0 over the whole test.
    EXPECT_EQ(ddc.writes, (std::vector<Write>{{0, 0xF9, 1}}));
    EXPECT_EQ(ddc.syncWrites, 0);
    EXPECT_EQ(presenter.updates, (std::vector<std::wstring>{
                                     LR"({"name":"ddc.vcp249","supported":"1","value":"0"})",
                                     LR"({"name":"ddc.vcp249","supported":"1","value":"1"})",
                                     LR"({"name":"ddc.vcp249","supported":"1","value":"0"})",
                                 }));
    // A member the view model does not know is refused.
    EXPECT_FALSE(viewModel.setData(L"anything", L"1"));
}

// The switch lives in the settings, which the crosshair hotkey reads: one they do not keep is not
// made on the monitor either, and the page hears why.
TEST_F(BrandWriteTest, ADynamicCrosshairTheSettingsRefuseIsNotWrittenAndIsTold)
{
    // Storage is tried before the monitor. A refused store leaves both the monitor and the stored
    // key untouched, and sends one refusal to the page.
    storage.refusal = ERROR_CANTWRITE;
    EXPECT_FALSE(viewModel.setData(L"vcp249", L"1"));
    EXPECT_TRUE(ddc.writes.empty());
    EXPECT_EQ(storage.strings.count(L"dynamic_crosshair"), 0u);
    EXPECT_EQ(presenter.updates, std::vector<std::wstring>{LR"({"name":"evt.value_refused","setting":"ddc.vcp249",)"
                                                           LR"("value":"1","reason":"the settings could not be stored."})"});
    // Once storage accepts, the same call writes 0xF9 = 1 and tells the page nothing.
    storage.refusal = ERROR_SUCCESS;
    presenter.updates.clear();
    EXPECT_TRUE(viewModel.setData(L"vcp249", L"1"));
    EXPECT_EQ(ddc.writes, (std::vector<Write>{{0, 0xF9, 1}}));
    EXPECT_TRUE(presenter.updates.empty());
}

} // namespace
