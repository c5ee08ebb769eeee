// The "display" view model over stand-in plug-ins on the default machine (whose DELL gives the
// current mode): its answers, what it asks the displays and DDC/CI plug-ins, and the notices it
// pushes, for the generic class and the brand's.
#include "FakeDdcPlugins.h"
#include "FakeDisplayPlugin.h"
#include "ViewModelRequests.h"

#include "support/MachineTest.h"
#include "support/PluginStandIn.h"

#include <DataEventArgs.h>
#include <IAppSync_Tavo.h>
#include <IContextMenu.h>

#include <viewmodels/DisplayVM_Tavo.h>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace {

using test::FakeDisplayPlugin;
using test::Request;
using Write = std::tuple<int, int, int>; // display, code, value

// The default machine's DELL: its adapter, shown at 3840 x 2160.
constexpr const wchar_t* kDellAdapter = L"\\\\.\\DISPLAY1";

// Keeps every family passed to selectModeTable, in call order. The notices test reads this list to
// see which colour-mode family the current display selected.
class ModeTables : public test::PluginStandIn<VMK::kAppSyncPluginId>, public VMK::IAppSync_Tavo {
public:
    void selectModeTable(int family) override { families.push_back(family); }
    std::vector<int> families;
};

// Counts the calls to update and ignores setWindow. The notices test checks this count against the
// HDR notices.
class ContextMenu : public test::PluginStandIn<VMK::kContextMenuPluginId>, public VMK::IContextMenu {
public:
    void update() override { ++updates; }
    void setWindow(HWND) override {}
    int updates = 0;
};

class DisplayProduct : public test::BusProduct {
public:
    VMK::IPlugin* getPlugin(int id) override
    {
        switch (id) {
        case VMK::kDisplaysPluginId:
            return &displays;
        case VMK::kDdcPluginId:
            return &ddc;
        case VMK::kAppSyncPluginId:
            return &modeTables;
        case VMK::kContextMenuPluginId:
            return &menu;
        default:
            return nullptr;
        }
    }

    FakeDisplayPlugin displays;
    test::FakeDdc ddc;
    ModeTables modeTables;
    ContextMenu menu;
};

class DisplayViewModelTest : public test::MachineTest {
protected:
    DisplayViewModelTest()
    {
        // The first record becomes the DELL. Its adapter name matches the one showDell changes, so
        // real mode changes reach it, and its native 3840 x 2160 is the size is_pref_res compares
        // against. The second record gets video input -1. Both view models are initialised only
        // after the records are set.
        VMK::DisplayInfo& dell = product.displays.records.front();
        dell.adapterName = kDellAdapter;
        dell.modelId = L"DEL40EE";
        dell.videoInput = 5;
        dell.nativeWidth = 3840;
        dell.nativeHeight = 2160;
        product.displays.records.back().videoInput = -1;
        viewModel.init(&product);
        plain.init(&product);
    }

    // Turns the DELL's desktop to `orientation` (DMDO_...) at the size given.
    static void showDell(DWORD width, DWORD height, DWORD orientation)
    {
        // Only the three fields named in dmFields are applied. The assertion makes a case fail at
        // once if the machine refuses the mode, rather than letting the case read a stale one.
        DEVMODEW mode{};
        mode.dmSize = sizeof(mode);
        mode.dmPelsWidth = width;
        mode.dmPelsHeight = height;
        mode.dmDisplayOrientation = orientation;
        mode.dmFields = DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYORIENTATION;
        ASSERT_EQ(ChangeDisplaySettingsExW(kDellAdapter, &mode, nullptr, 0, nullptr), DISP_CHANGE_SUCCESSFUL);
    }

    void fire(const wchar_t* key)
    {
        // Fires the key as a data event of the displays plug-in. Both view models were initialised
        // on the same product, so a single fire can reach both presenters, and the notices test
        // compares the two.
        VMK::DataEventArgs args(key);
        product.fireDataEvent(VMK::kDisplaysPluginId, &args);
    }

    DisplayProduct product;
    test::FakePresenter presenter;
    // The brand's view model and the plain one each have their own presenter, so each one's
    // notices can be told apart.
    VMK::DisplayVM_Tavo viewModel{&presenter};
    test::FakePresenter plainPresenter;
    VMK::Display_VM plain{&plainPresenter};
};

TEST_F(DisplayViewModelTest, TheCurrentDisplaysFactsAndModesAnswerAsThePageReadsThem)
{
    // The rates are given out of order, {75, 60}, and "setting" lists them as "60","75", so they
    // come back sorted. "frequency" lists only the rates of the current 3840 x 2160 mode. Hotkey
    // slot 1 fills hotkey_res. The slot behind hotkey_freq is never set, so it answers zeros with
    // is_valid 0.
    product.displays.modes.emplace_back(1920, 1080);
    product.displays.modes.back().refreshRates = {75, 60};
    product.displays.modes.emplace_back(3840, 2160);
    product.displays.modes.back().refreshRates = {30, 60};
    product.displays.modeWidth = 3840;
    product.displays.modeHeight = 2160;
    product.displays.modeRate = 60;
    product.displays.rotation = 2;
    product.displays.hotkeys[1] = VMK::HotkeySetting{6, 'R', true, L"Ctrl+Shift+R"};
    test::expectAnswers(viewModel, {
        {Request::Get, L"desc", L"", LR"j({"name":"display.desc","value":"DELL S2817Q"})j"},
        {Request::Get, L"manu", L"", LR"j({"name":"display.manu","value":"Dell"})j"},
        {Request::Get, L"pnp", L"", LR"j({"name":"display.pnp","value":"DEL40EE"})j"},
        {Request::Get, L"is_digital", L"", LR"j({"name":"display.is_digital","value":1})j"},
        {Request::Get, L"pref_res", L"", LR"j({"name":"display.pref_res","width":3840,"height":2160})j"},
        {Request::Get, L"current_res", L"", LR"j({"name":"display.current_res","width":3840,"height":2160})j"},
        {Request::Get, L"is_pref_res", L"", LR"j({"name":"display.is_pref_res","value":1})j"},
        {Request::Get, L"rotation", L"", LR"j({"name":"display.rotation","values":"2"})j"},
        {Request::Get, L"screen_names", L"",
         LR"j({"name":"display.screen_names","value":"1 - DELL S2817Q(J42MC774133I)","values":["1 - DELL S2817Q(J42MC774133I)","2 - Q27G(ABC123)"]})j"},
        {Request::Get, L"hotkey_res", L"", LR"j({"name":"display.hotkey_res","mod":6,"vk":82,"is_valid":1,"hk_name":"Ctrl+Shift+R","stored":1})j"},
        {Request::Get, L"hotkey_freq", L"", LR"j({"name":"display.hotkey_freq","mod":0,"vk":0,"is_valid":0,"hk_name":"","stored":1})j"},
        {Request::Get, L"setting", L"",
         LR"j({"name":"display.setting","width":3840,"height":2160,"freq":60,"values":[{"width":1920,"height":1080,"freqs":["60","75"]},{"width":3840,"height":2160,"freqs":["30","60"]}]})j"},
        {Request::Get, L"resolution", L"", LR"j({"name":"display.resolution","value":"3840x2160","values":["1920x1080","3840x2160"]})j"},
        {Request::Get, L"frequency", L"", LR"j({"name":"display.frequency","value":60,"values":["30","60"]})j"},
        {Request::Get, L"brightness", L"", L"false"},
        {Request::Call, L"getinfo", L"desc", L"true DELL S2817Q"},
        {Request::Call, L"getinfo", L"is_digital", L"true 1"},
        {Request::Call, L"getinfo", L"supported", L"true 1"},
        {Request::Call, L"getinfo", L"serial", L"true "},
        {Request::Call, L"set_pref_res", L"", L"true 1"},
        {Request::Call, L"identify", L"", L"true "},
        {Request::Call, L"blink", L"", L"false"},
    });
    // The brand's names mark its own monitors and carry no serial; the plain ones do.
    test::expectAnswers(viewModel, {{Request::Get, L"dispnames", L"",
                                     LR"j({"name":"display.dispnames","value":"1 - DELL S2817Q","values":["1 - DELL S2817Q","2 - TAVO Q27G"]})j"}});
    // The same product through the plain class keeps the serials and does not mark the brand's
    // monitor.
    test::expectAnswers(plain, {{Request::Get, L"dispnames", L"",
                                 LR"j({"name":"display.dispnames","value":"1 - DELL S2817Q(J42MC774133I)","values":["1 - DELL S2817Q(J42MC774133I)","2 - Q27G(ABC123)"]})j"}});
}

TEST_F(DisplayViewModelTest, TheNativeSizeIsComparedCrosswiseOnATurnedDesktop)
{
    struct Case {
        DWORD width, height, orientation;
        int native; // 1 when the shown mode is the native 3840 x 2160
    };
    // At 90 and 270 degrees, the shown 2160 x 3840 still counts as native because width and height
    // are compared crosswise. At 180 degrees the upright order holds. 1920 x 1080 is not native in
    // either direction.
    const Case cases[] = {
        {3840, 2160, DMDO_DEFAULT, 1}, {2160, 3840, DMDO_90, 1},   {3840, 2160, DMDO_180, 1},
        {2160, 3840, DMDO_270, 1},     {1920, 1080, DMDO_DEFAULT, 0}, {1080, 1920, DMDO_90, 0},
    };
    for (const Case& c : cases) {
        showDell(c.width, c.height, c.orientation);
        std::wstring out;
        viewModel.getData(L"is_pref_res", out);
        EXPECT_EQ(out, L"{\"name\":\"display.is_pref_res\",\"value\":" + std::to_wstring(c.native) + L"}")
            << c.width << "x" << c.height << " orientation " << c.orientation;
    }
}

TEST_F(DisplayViewModelTest, ACurrentSizeNoModeListsOffersSixtyHertz)
{
    // The only listed mode, 1920 x 1080 at 144 Hz, is not the DELL's current size. With no mode of
    // the current size listed, the answer falls back to 60 alone.
    product.displays.modes.emplace_back(1920, 1080);
    product.displays.modes.back().refreshRates = {144};
    test::expectAnswers(viewModel, {{Request::Get, L"frequency", L"", LR"j({"name":"display.frequency","value":60,"values":["60"]})j"}});
}

TEST_F(DisplayViewModelTest, WritesReachTheDisplaysPluginOnlyWhenTheirValueMakesSense)
{
    struct Case {
        Request request;
        std::vector<std::wstring> calls;
    };
    const std::wstring dell = std::to_wstring(FakeDisplayPlugin::kFirst);
    const std::wstring aoc = std::to_wstring(FakeDisplayPlugin::kSecond);
    // Each case pairs a request with the exact calls it must cause. "1,5" and "1,0" cause no call,
    // "2" gives both numbers, and "abc" for primary causes none. Resolution answers "true" even
    // when the text gives 0 x 0. "dispnames" takes only the brand's names, while "screen_names"
    // takes the plain ones. A hotkey name of 99 characters passes but 120 is refused, text after a
    // space is dropped, and "1,6" is too short.
    const Case cases[] = {
        {{Request::Set, L"rotation", L"1,2", L"false"}, {L"setRotation 1 2"}},
        {{Request::Set, L"rotation", L"2", L"false"}, {L"setRotation 2 2"}}, // one number says both
        {{Request::Set, L"rotation", L"1,5", L"false"}, {}},                 // would mean upright
        {{Request::Set, L"rotation", L"1,0", L"false"}, {}},
        {{Request::Set, L"primary", L"2", L"false"}, {L"setPrimary 2"}},
        {{Request::Set, L"primary", L"abc", L"false"}, {}},                  // 0 would be the current one
        {{Request::Set, L"clone", L"", L"false"}, {L"clone"}},
        {{Request::Set, L"extend", L"", L"false"}, {L"extend"}},
        {{Request::Set, L"resolution", L"1280x720", L"true"}, {L"changeMode 0 1280 720 0"}},
        {{Request::Set, L"resolution", L"1024", L"true"}, {L"changeMode 0 1024 1024 0"}}, // square
        {{Request::Set, L"resolution", L"wide", L"true"}, {L"changeMode 0 0 0 0"}},
        {{Request::Set, L"frequency", L"144", L"true"}, {L"changeMode 0 0 0 144"}},
        {{Request::Set, L"is_pref_res", L"1", L"false"}, {L"setNativeResolution 0"}},
        {{Request::Set, L"is_pref_res", L"0", L"false"}, {}},
        {{Request::Set, L"dispnames", L"2 - TAVO Q27G", L"false"}, {L"setCurrentDisplay " + aoc}},
        {{Request::Set, L"dispnames", L"2 - Q27G(ABC123)", L"false"}, {L"setCurrentDisplay 0"}}, // not the brand's name
        {{Request::Set, L"screen_names", L"2 - Q27G(ABC123)", L"false"}, {L"setCurrentScreen " + aoc}},
        {{Request::Set, L"screen_names", L"3 - Nobody", L"false"}, {L"setCurrentScreen 0"}},
        {{Request::Set, L"brightness", L"50", L"false"}, {}},
        {{Request::Call, L"change_setting", L"1280,720,60", L"true 0"}, {L"changeMode 0 1280 720 60"}},
        {{Request::Call, L"change_setting", L"1280", L"true 0"}, {L"changeMode 0 1280 0 0"}},
        {{Request::Call, L"set_hotkey", L"1,6,82,Ctrl+Shift+R", L"true 1"}, {L"registerHotkey 1 6 82 Ctrl+Shift+R"}},
        {{Request::Call, L"set_hotkey", L"2,6,70,Ctrl+Shift+F trailing", L"true 1"}, {L"registerHotkey 2 6 70 Ctrl+Shift+F"}},
        {{Request::Call, L"set_hotkey", L"1,6,82," + std::wstring(99, L'k'), L"true 1"},
         {L"registerHotkey 1 6 82 " + std::wstring(99, L'k')}},
        {{Request::Call, L"set_hotkey", L"1,6,82," + std::wstring(120, L'k'), L"true 0"}, {}},
        {{Request::Call, L"set_hotkey", L"1,6", L"true 0"}, {}},
    };
    for (const Case& c : cases) {
        // The recorded calls are cleared before each case, so each comparison sees only that
        // case's calls.
        product.displays.calls.clear();
        EXPECT_EQ(test::ask(viewModel, c.request), c.request.answer) << test::narrow(c.request.member) << " " << test::narrow(c.request.value);
        EXPECT_EQ(product.displays.calls, c.calls) << test::narrow(c.request.member) << " " << test::narrow(c.request.value);
    }
    // None of these writes may touch the DDC/CI plug-in.
    EXPECT_TRUE(product.ddc.writes.empty());
}

TEST_F(DisplayViewModelTest, TheBrandsMonitorWritesAreQueuedInTheirOrder)
{
    // A monitor whose application key opens its colour modes to the program.
    product.ddc.listed[{0, 0xDC}] = {3, 5, 20, 32, 247};
    // A cache entry is keyed by display and code. By the cases below, its second field is the
    // maximum (0 meaning none given) and its third the current value. 131 under 0xC6 is an
    // application key that opens the colour modes.
    product.ddc.cache[{0, 0xC6}] = {0, 255, 131};
    struct Case {
        Request request;
        std::vector<Write> writes;
    };
    // A write's low byte carries the mode: 3 gives 0xFF03, 247 gives 0xFFF7, and 32 and 20 give
    // 0xFF20 and 0xFF14. "32,,20" writes 32 before 20, so writes follow the request's order.
    // "3,5,247" writes nothing for 5.
    const Case cases[] = {
        {{Request::Set, L"reset_colormode", L"3,5,247", L"true"}, {{0, 0x83DC, 0xFF03}, {0, 0x177DC, 0xFFF7}}},
        {{Request::Set, L"reset_colormode", L"", L"true"}, {}}, // the one empty piece reads 0
        {{Request::Set, L"reset_colormode", L"32,,20", L"true"}, {{0, 0xA0DC, 0xFF20}, {0, 0x94DC, 0xFF14}}},
        {{Request::Set, L"pbpx4", L"2,15", L"true"}, {{0, 0xA5, 2}, {0, 0x60, 15}}},
        {{Request::Set, L"pbpx4", L"2", L"false"}, {}},
        // The timer at x 4 moves left by 2; the menu from 4 by 10 stops at 0.
        {{Request::Call, L"left", L"timer", LR"(true {"name":"display.left","target":"timer","moved":1,"x":2,"y":99})"},
         {{0, 0x97, 2}}},
        {{Request::Call, L"left", L"osd", LR"(true {"name":"display.left","target":"osd","moved":1,"x":0,"y":50})"},
         {{0, 0x95, 0}}},
        {{Request::Call, L"down", L"fps_counter",
          LR"(true {"name":"display.down","target":"fps_counter","moved":1,"x":4,"y":52})"},
         {{0, 0x98, 52}}},
        {{Request::Call, L"up", L"osd", LR"(true {"name":"display.up","target":"osd","moved":1,"x":4,"y":40})"},
         {{0, 0x96, 40}}},
        // The monitor's maximum of 0x95 is 7: the menu never goes past it.
        {{Request::Call, L"right", L"osd", LR"(true {"name":"display.right","target":"osd","moved":1,"x":7,"y":50})"},
         {{0, 0x95, 7}}},
        // 0x98 gives no maximum: the counter's own limit of 100 holds.
        {{Request::Call, L"down", L"timer", LR"(true {"name":"display.down","target":"timer","moved":1,"x":4,"y":100})"},
         {{0, 0x98, 100}}},
    };
    for (const Case& c : cases) {
        // The positions are reset for every case because each move changes the current value. For
        // the timer, 0x98 holds maximum 0 and current 99. Going down by 2 would reach 101, so it
        // stops at the counter's own limit of 100. Every other target starts at 50 with maximum
        // 100.
        product.ddc.cache[{0, 0x97}] = {0, 100, 4};
        product.ddc.cache[{0, 0x95}] = {0, 7, 4};
        product.ddc.cache[{0, 0x96}] = {0, 1080, 50};
        product.ddc.cache[{0, 0x98}] = {0, c.request.value == L"timer" ? 0 : 100, c.request.value == L"timer" ? 99 : 50};
        product.ddc.writes.clear();
        EXPECT_EQ(test::ask(viewModel, c.request), c.request.answer) << test::narrow(c.request.member) << " " << test::narrow(c.request.value);
        EXPECT_EQ(product.ddc.writes, c.writes) << test::narrow(c.request.member) << " " << test::narrow(c.request.value);
    }
    // Nothing waited for the monitor.
    EXPECT_EQ(product.ddc.syncWrites, 0);

    // At the edge a press writes nothing and says so.
    product.ddc.cache[{0, 0x95}] = {0, 7, 0};
    product.ddc.writes.clear();
    EXPECT_EQ(test::ask(viewModel, {Request::Call, L"left", L"osd", L""}),
              LR"(true {"name":"display.left","target":"osd","moved":0,"x":0,"y":50})");
    EXPECT_TRUE(product.ddc.writes.empty());
}

// Colour-mode resets reach only a monitor that takes colour modes from the program; elsewhere
// nothing is written and the page is told why.
TEST_F(DisplayViewModelTest, ColourModeResetsAreRefusedWhereTheMonitorKeepsItsModesClosed)
{
    // The notice names the setting and the refused value, and gives the reason in words.
    const std::wstring told = LR"({"name":"evt.value_refused","setting":"display.reset_colormode","value":"3,247",)"
                              LR"("reason":"This monitor does not take colour modes from Monovue."})";
    const struct {
        bool listed;
        int key; // -1: not known
    } closed[] = {{true, 0}, {true, 130}, {true, -1}, {false, 131}};
    // Each closed case fails one condition. 0 and 130 are listed but their key does not open the
    // modes. An unknown key is refused. Key 131 is refused when the monitor lists no modes. A
    // reset needs both the list and an opening key.
    for (const auto& c : closed) {
        SCOPED_TRACE(testing::Message() << c.listed << " " << c.key);
        product.ddc.listed.erase({0, 0xDC});
        if (c.listed)
            product.ddc.listed[{0, 0xDC}] = {3, 247};
        product.ddc.cache.erase({0, 0xC6});
        if (c.key >= 0)
            product.ddc.cache[{0, 0xC6}] = {0, 255, c.key};
        presenter.updates.clear();
        EXPECT_EQ(test::ask(viewModel, {Request::Set, L"reset_colormode", L"3,247", L""}), L"false");
        EXPECT_TRUE(product.ddc.writes.empty());
        EXPECT_EQ(presenter.updates, std::vector<std::wstring>{told});
    }
    // Key 132 opens the modes as 131 does, and the same two writes follow.
    product.ddc.listed[{0, 0xDC}] = {3, 247};
    product.ddc.cache[{0, 0xC6}] = {0, 255, 132};
    EXPECT_EQ(test::ask(viewModel, {Request::Set, L"reset_colormode", L"3,247", L""}), L"true");
    EXPECT_EQ(product.ddc.writes, (std::vector<Write>{{0, 0x83DC, 0xFF03}, {0, 0x177DC, 0xFFF7}}));
}

TEST_F(DisplayViewModelTest, TheBrandsFeaturesAreOfferedForAMonitorWithTheApplicationKey)
{
    test::expectAnswers(viewModel, {{Request::Get, L"supported", L"", LR"j({"name":"display.supported","value":0})j"},
                                    {Request::Get, L"hdr", L"", LR"j({"name":"display.hdr","value":0})j"}});
    product.ddc.cache[{0, 0xC6}] = {0, 255, 131};
    product.displays.hdr = true;
    test::expectAnswers(viewModel, {{Request::Get, L"supported", L"", LR"j({"name":"display.supported","value":1})j"},
                                    {Request::Get, L"hdr", L"", LR"j({"name":"display.hdr","value":1})j"}});
    // readsDdc tells which members read the monitor over DDC/CI: the brand's features do, the name
    // list does not.
    EXPECT_TRUE(viewModel.readsDdc(L"supported"));
    EXPECT_TRUE(viewModel.readsDdc(L"pbpx4"));
    EXPECT_FALSE(viewModel.readsDdc(L"dispnames"));
    // Without a monitor the brand's names are none, and so is support.
    product.displays.records.clear();
    test::expectAnswers(viewModel, {{Request::Get, L"supported", L"", LR"j({"name":"display.supported","value":0})j"}});
}

TEST_F(DisplayViewModelTest, DisplayChangesReachThePageAsNotices)
{
    struct Case {
        const wchar_t* key;
        std::vector<std::wstring> brand;
        std::vector<std::wstring> generic;
    };
    // The brand's list marks its own monitor and drops the serials. The plain list keeps both
    // monitors' serials.
    const std::wstring brandNames = LR"j({"name":"display.dispnames","value":"1 - DELL S2817Q","values":["1 - DELL S2817Q","2 - TAVO Q27G"]})j";
    const std::wstring plainNames = LR"j({"name":"display.dispnames","value":"1 - DELL S2817Q(J42MC774133I)","values":["1 - DELL S2817Q(J42MC774133I)","2 - Q27G(ABC123)"]})j";
    // A configuration change sends its notice and then the fresh name list. Only the brand's view
    // model answers an HDR change, here with value 0. "vcp16" reaches neither page.
    const Case cases[] = {
        {L"control_disp_changed", {LR"j({"name":"evt.control_disp_changed","value":1})j"}, {LR"j({"name":"evt.control_disp_changed","value":1})j"}},
        {L"control_screen_changed", {LR"j({"name":"evt.control_screen_changed","value":1})j"}, {LR"j({"name":"evt.control_screen_changed","value":1})j"}},
        {L"SettingChanged", {LR"j({"name":"evt.disp_setting_changed","value":1})j"}, {LR"j({"name":"evt.disp_setting_changed","value":1})j"}},
        {L"ConfigChanged", {LR"j({"name":"evt.disp_config_changed","value":1})j", brandNames},
         {LR"j({"name":"evt.disp_config_changed","value":1})j", plainNames}},
        {L"hdr_status_changed", {LR"j({"name":"display.hdr","value":0})j"}, {}},
        {L"vcp16", {}, {}},
    };
    for (const Case& c : cases) {
        // Both presenters are cleared before each fire, so each comparison sees only that key's
        // notices.
        presenter.updates.clear();
        plainPresenter.updates.clear();
        fire(c.key);
        EXPECT_EQ(presenter.updates, c.brand) << test::narrow(c.key);
        EXPECT_EQ(plainPresenter.updates, c.generic) << test::narrow(c.key);
    }
    // The shell menu follows the HDR state; the colour modes follow the current display's family.
    EXPECT_EQ(product.menu.updates, 1);
    EXPECT_EQ(product.modeTables.families, std::vector<int>{1});

    // A commercial model as current display selects the commercial colour modes.
    product.displays.records.front().manufacturer = L"KWZ";
    product.displays.records.front().monitorName = L"QXM27";
    fire(L"control_disp_changed");
    EXPECT_EQ(product.modeTables.families, (std::vector<int>{1, 2}));
}

} // namespace
