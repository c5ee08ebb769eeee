// The settings pages' view models over stand-in plug-ins: preferences, mouse and utilities,
// pivot and colour-mode settings, each as a table of requests and what they answer and do.
#include "FakeSettingsPlugins.h"
#include "ViewModelRequests.h"

#include <DataEventArgs.h>

#include <viewmodels/PREFERENCE_VM.h>
#include <viewmodels/PivotVM_TAVO.h>
#include <viewmodels/PlaytoneVM.h>
#include <viewmodels/UtilitiesVM.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using test::ask;
using test::expectAnswers;
using test::narrow;
using test::Request;

// Each test gets a fresh fixture, so flags set on product, such as missing plug-ins or an answer
// of false, do not reach the next test.
class SettingsViewModelsTest : public ::testing::Test {
protected:
    // Holds each plug-in's readable state and records the changes handed to it as text, such as
    // "transparency 200".
    test::SettingsProduct product;
    // Collects the JSON the view models push to the page, in updates.
    test::FakePresenter presenter;
};

TEST_F(SettingsViewModelsTest, PreferencesAnswerPlainOrJsonAndPassChangesToThePlugin)
{
    // Set before init so that start-up sees a value below the range it sets.
    product.preferences.transparency = 90; // stored by an older version, out of today's range
    product.preferences.alwaysOnTop = true;
    // PREFERENCE_VM takes the presenter and reads its plug-in from the product passed to init.
    VMK::PREFERENCE_VM viewModel(&presenter);
    viewModel.init(&product);
    // Start-up limits the range and puts the stray transparency back to opaque.
    EXPECT_EQ(product.preferences.least, 120);
    EXPECT_EQ(product.preferences.most, 255);
    // Start-up writes the opaque 255 back through the plug-in; the list is cleared so the table
    // below sees only its own changes.
    EXPECT_EQ(product.preferences.sets, std::vector<std::wstring>{L"transparency 255"});
    product.preferences.sets.clear();

    using R = Request;
    // Names without native_ answer JSON named preferences.<name>; a name holding both context_menu
    // and always_on_top maps to always_on_top, so that rule comes first.
    expectAnswers(viewModel, {
        {R::Get, L"native_always_on_top", L"", L"1"},
        {R::Get, L"always_on_top", L"", LR"({"name":"preferences.always_on_top","value":"1"})"},
        {R::Get, L"native_transparency", L"", L"255"},
        {R::Get, L"transparency", L"", LR"({"name":"preferences.transparency","value":"255"})"},
        {R::Get, L"Transparency", L"", L"false"}, // exact
        // The "contains" rules, in the table's order.
        {R::Get, L"is_context_menu_on", L"", LR"({"name":"preferences.context_menu","value":"1"})"},
        {R::Get, L"native_enable_shortcut", L"", L"1"},
        {R::Get, L"enable_auto_update", L"", LR"({"name":"preferences.enable_auto_update","value":"1"})"},
        {R::Get, L"run_at_startup", L"", LR"({"name":"preferences.run_at_startup","value":"1"})"},
        {R::Get, L"enable_messaging", L"", LR"({"name":"preferences.enable_messaging","value":"1"})"},
        {R::Get, L"task_tray_menu", L"", LR"({"name":"preferences.task_tray_menu","value":"1"})"},
        {R::Get, L"context_menu_always_on_top", L"", LR"({"name":"preferences.always_on_top","value":"1"})"},
        {R::Get, L"auto_pivot", L"", LR"({"name":"pivot.en_auto","value":"0"})"},
        {R::Get, L"language", L"", L"false"},
        // Changes.
        {R::Set, L"transparency", L"90", L"true"},
        {R::Get, L"transparency", L"", LR"({"name":"preferences.transparency","value":"255"})"},
        {R::Set, L"transparency", L"200", L"true"},
        {R::Set, L"always_on_top", L"0", L"true"},
        {R::Get, L"native_always_on_top", L"", L"0"},
        {R::Set, L"enable_auto_update", L"7", L"true"},
        {R::Set, L"auto_pivot", L"1", L"false"}, // set through "pivot.en_auto"
        {R::Set, L"set_shortcut_name", L"My monitors.lnk", L"true"},
        // Not numbers: nothing changes.
        {R::Set, L"transparency", L"opaque", L"false"},
        {R::Set, L"context_menu", L"", L"false"},
        {R::Set, L"context_menu", L"1x", L"false"},
        {R::Set, L"unknown", L"1", L"false"},
        {R::Call, L"anything", L"", L"true "},
    });
    // Values pass as given, 90 included, while the read after it stays 255; a non-zero switch
    // value such as 7 reaches the plug-in as 1, and set_shortcut_name becomes shortcut_name.
    EXPECT_EQ(product.preferences.sets,
              (std::vector<std::wstring>{L"transparency 90", L"transparency 200", L"always_on_top 0",
                                         L"enable_auto_update 1", L"shortcut_name My monitors.lnk"}));

    product.preferences.answer = false;
    // With the plug-in answering false, the set reports false, so the page is not told that a
    // change happened.
    EXPECT_EQ(ask(viewModel, {R::Set, L"always_on_top", L"1", L""}), L"false"); // the plug-in's answer
}

TEST_F(SettingsViewModelsTest, UtilitiesAnswerTheFiveMembersWhateverThePluginDid)
{
    VMK::UtilitiesVM viewModel;
    viewModel.init(&product);
    using R = Request;
    // Range and number checks happen in the view model: 4 and 101 fall outside 5-100 and 1-100 and
    // never reach the plug-in, while valid sets answer true whatever the plug-in returned.
    expectAnswers(viewModel, {
        // The pointer speed moves in the 20 steps Windows keeps.
        {R::Get, L"pointer", L"", LR"({"name":"mouse.pointer","supported":1,"min":5,"max":100,"step":5,"value":45})"},
        {R::Get, L"double", L"", LR"({"name":"mouse.double","supported":1,"min":1,"max":100,"step":1,"value":50})"},
        {R::Get, L"vertical", L"", LR"({"name":"mouse.veritical","supported":1,"min":1,"max":100,"step":1,"value":3})"},
        {R::Get, L"oskeyboard", L"", LR"({"name":"utilities.oskeyboard","supported":1,"value":"0"})"},
        {R::Get, L"magnifier", L"", LR"({"name":"utilities.magnifier","supported":1,"value":"1"})"},
        {R::Get, L"Pointer", L"", L"false"},
        {R::Get, L"horizontal", L"", L"false"},
        // The stand-in refuses every change; the page still hears true.
        {R::Set, L"pointer", L"47", L"true"},
        // What is no number or lies outside the slider is refused before the plug-in.
        {R::Set, L"double", L"fast", L"false"},
        {R::Set, L"pointer", L"4", L"false"},
        {R::Set, L"vertical", L"101", L"false"},
        {R::Set, L"vertical", L"5", L"true"},
        {R::Set, L"magnifier", L"2", L"true"},
        {R::Set, L"oskeyboard", L"1", L"true"},
        {R::Set, L"horizontal", L"5", L"false"},
        {R::Call, L"pointer", L"", L"false"},
    });
    // magnifier 2 reaches the plug-in as 0; the refused double, pointer and vertical values are
    // absent.
    EXPECT_EQ(product.utilities.sets, (std::vector<std::wstring>{L"pointer 47", L"vertical 5", L"magnifier 0",
                                                                  L"oskeyboard 1"}));
}

TEST_F(SettingsViewModelsTest, WithoutTheirPluginsPreferencesAndUtilitiesRefuseWithoutCrashing)
{
    // missing makes the product hold back these plug-ins from the view models.
    product.missing = {VMK::kPreferencePluginId, VMK::kSystemUtilitiesPluginId};
    VMK::PREFERENCE_VM preferences(&presenter);
    preferences.init(&product);
    VMK::UtilitiesVM utilities;
    utilities.init(&product);
    using R = Request;
    // Without their plug-ins, preferences refuse reads and writes, while utilities refuse reads
    // but still answer true to valid sets.
    expectAnswers(preferences, {{R::Get, L"transparency", L"", L"false"}, {R::Set, L"always_on_top", L"1", L"false"}});
    expectAnswers(utilities, {{R::Get, L"pointer", L"", L"false"}, {R::Set, L"pointer", L"47", L"true"},
                              {R::Set, L"magnifier", L"1", L"true"}});
}

TEST_F(SettingsViewModelsTest, PivotReadsTheBrandFaceRotatesAndPassesTheAutoPivotNotice)
{
    VMK::PivotVM_TAVO viewModel(&presenter);
    viewModel.init(&product);
    using R = Request;
    // Angles the list does not hold, and non-numbers, are sent as rotate 0 0; en_auto 0 becomes
    // enable 0 0, and getinfo answers only for supported.
    expectAnswers(viewModel, {
        {R::Get, L"supported", L"", LR"({"name":"pivot.supported","value":1})"},
        {R::Get, L"en_auto", L"", LR"({"name":"pivot.en_auto","supported":1,"value":1})"},
        {R::Get, L"osd_en_auto", L"", LR"({"name":"pivot.osd_en_auto","supported":1,"value":255})"},
        {R::Get, L"orient", L"", LR"({"name":"pivot.orient","supported":1,"value":90,"values":["0","90","180","270"]})"},
        {R::Get, L"lock", L"", L"false"},
        {R::Set, L"orient", L"90", L"true"},
        {R::Set, L"orient", L"45", L"true"},
        {R::Set, L"orient", L"ninety", L"true"},
        {R::Set, L"en_auto", L"0", L"true"},
        {R::Set, L"supported", L"1", L"false"},
        {R::Call, L"getinfo", L"supported", L"true 1"},
        {R::Call, L"getinfo", L"orient", L"false"},
        {R::Call, L"rotate", L"180", L"true "},
        {R::Call, L"flip", L"", L"false"},
    });
    EXPECT_EQ(product.pivot.calls, (std::vector<std::wstring>{L"rotate 0 90", L"rotate 0 0", L"rotate 0 0",
                                                               L"enable 0 0", L"rotate 0 180"}));

    // The same "not available" reads 255 on request and 0 in the notice.
    VMK::DataEventArgs changed(L"enable_auto_pivot_changed");
    // Only enable_auto_pivot_changed from the pivot plug-in is passed on: rotation_changed and the
    // same event from the preset plug-in add nothing.
    product.fireDataEvent(VMK::kPivotPluginId, &changed);
    VMK::DataEventArgs other(L"rotation_changed");
    product.fireDataEvent(VMK::kPivotPluginId, &other);
    product.fireDataEvent(VMK::kPresetPluginId, &changed);
    // Once the plug-in reports auto-pivot support, the notice carries 1 instead of 0.
    product.pivot.autoPivotSupported = true;
    product.fireDataEvent(VMK::kPivotPluginId, &changed);
    EXPECT_EQ(presenter.updates, (std::vector<std::wstring>{
                                     LR"({"name":"pivot.osd_en_auto","supported":1,"value":0})",
                                     LR"({"name":"pivot.osd_en_auto","supported":1,"value":1})"}));
}

TEST_F(SettingsViewModelsTest, PivotOfAMonitorWithoutOrientationStillListsTheFourAngles)
{
    product.pivot.listed = false;
    product.pivot.pivotEnabled = false;
    VMK::PivotVM_TAVO viewModel(&presenter);
    viewModel.init(&product);
    using R = Request;
    // A monitor that is not listed and has pivot turned off reports supported 0 in every member,
    // yet orient keeps 90 and the four angles.
    expectAnswers(viewModel, {
        {R::Get, L"supported", L"", LR"({"name":"pivot.supported","value":0})"},
        {R::Get, L"en_auto", L"", LR"({"name":"pivot.en_auto","supported":0,"value":0})"},
        {R::Get, L"orient", L"", LR"({"name":"pivot.orient","supported":0,"value":90,"values":["0","90","180","270"]})"},
        {R::Call, L"getinfo", L"supported", L"true 0"},
    });
    // The generic view model reads the Windows angle and the cached orientation.
    VMK::PivotVM generic(&presenter);
    // init runs before windowsAngle changes, so reading 270 shows the generic view model reads the
    // angle at each request; its osd_en_auto has no supported field.
    generic.init(&product);
    product.pivot.windowsAngle = 270;
    expectAnswers(generic, {
        {R::Get, L"orient", L"", LR"({"name":"pivot.orient","supported":0,"value":270,"values":["0","90","180","270"]})"},
        {R::Get, L"osd_en_auto", L"", LR"({"name":"pivot.osd_en_auto","value":255})"},
    });

    // With the pivot plug-in gone, reads, sets and calls all answer false.
    product.missing = {VMK::kPivotPluginId};
    VMK::PivotVM_TAVO without(&presenter);
    without.init(&product);
    expectAnswers(without, {{R::Get, L"supported", L"", L"false"}, {R::Set, L"orient", L"90", L"false"},
                            {R::Call, L"rotate", L"90", L"false"}});
}

TEST_F(SettingsViewModelsTest, ColourModeSettingsFollowThePluginsRefusalAndPassTheReadingNotice)
{
    VMK::PlaytoneVM viewModel(&presenter);
    viewModel.init(&product);
    using R = Request;
    // The plug-in's reason why the monitor's colour modes are not offered goes to the page; the
    // plug-in also refuses every operation then.
    product.playtone.answer = false;
    // With answer false and a reason set, supported carries the reason, and reset and update reach
    // the plug-in but are refused.
    product.playtone.refused = L"This monitor does not take colour modes from Monovue.";
    expectAnswers(viewModel, {
        {R::Get, L"supported", L"",
         LR"({"name":"playtone.supported","value":0,"reason":"This monitor does not take colour modes from Monovue."})"},
        {R::Call, L"getinfo", L"supported", L"true 0"},
        {R::Call, L"reset", L"", L"false"},
        {R::Call, L"update", L"", L"false"},
    });

    product.playtone.refused.clear();
    product.playtone.answer = true;
    // getinfo needs a member name; reset is a call, not a readable member.
    expectAnswers(viewModel, {
        {R::Get, L"supported", L"", LR"({"name":"playtone.supported","value":1})"},
        {R::Get, L"reset", L"", L"false"},
        {R::Set, L"supported", L"1", L"false"},
        {R::Call, L"getinfo", L"supported", L"true 1"},
        {R::Call, L"getinfo", L"", L"false"},
        {R::Call, L"reset", L"", L"true "},
        {R::Call, L"reset", L"5", L"true "},
        {R::Call, L"reset", L"warm", L"true "},
        {R::Call, L"update", L"", L"true "},
        {R::Call, L"calibrate", L"", L"false"},
    });
    // The first reset and update come from the refused block above; after that an empty argument
    // sends -1, a number passes as is, and a word such as warm sends 0.
    EXPECT_EQ(product.playtone.calls, (std::vector<std::wstring>{L"reset -1", L"update", L"reset -1", L"reset 5",
                                                                  L"reset 0", L"update"}));

    // Colour-mode notices arrive under the preset plug-in's identifier: evt.playtone.update from
    // it is pushed with value 100, save_job_completed is ignored, and the same notice from the
    // pivot plug-in is dropped.
    VMK::DataEventArgs read(L"evt.playtone.update");
    product.fireDataEvent(VMK::kPresetPluginId, &read);
    VMK::DataEventArgs saved(L"save_job_completed");
    product.fireDataEvent(VMK::kPresetPluginId, &saved);
    product.fireDataEvent(VMK::kPivotPluginId, &read);
    EXPECT_EQ(presenter.updates, std::vector<std::wstring>{LR"({"name":"evt.playtone.update","value":100})"});
}

TEST_F(SettingsViewModelsTest, ColourModeSettingsWithoutAPlaytoneRefuseEverything)
{
    // Without the preset plug-in the view model gives its own reason, and calls are refused while
    // getinfo still answers true 0.
    product.missing = {VMK::kPresetPluginId};
    VMK::PlaytoneVM viewModel(&presenter);
    viewModel.init(&product);
    using R = Request;
    expectAnswers(viewModel, {
        {R::Get, L"supported", L"",
         LR"({"name":"playtone.supported","value":0,"reason":"The colour-mode settings are not available."})"},
        {R::Call, L"getinfo", L"supported", L"true 0"},
        {R::Call, L"reset", L"", L"false"},
        {R::Call, L"update", L"", L"false"},
    });
}

TEST_F(SettingsViewModelsTest, ViewModelsThatReadTheMonitorSayWhichMembersDo)
{
    // Neither view model is initialised; readsDdc answers without init.
    VMK::PivotVM_TAVO pivot(&presenter);
    VMK::PlaytoneVM playtone(&presenter);
    for (const wchar_t* member : {L"supported", L"en_auto", L"osd_en_auto", L"orient", L"getinfo"})
        EXPECT_TRUE(pivot.readsDdc(member)) << narrow(member);
    // rotate is a command sent to the plug-in and is reported as not reading the monitor.
    EXPECT_FALSE(pivot.readsDdc(L"rotate"));
    for (const wchar_t* member : {L"supported", L"getinfo", L"reset", L"update", L"export", L"import"})
        EXPECT_TRUE(playtone.readsDdc(member)) << narrow(member);
}

TEST_F(SettingsViewModelsTest, AViewModelGoneHearsNoMoreEvents)
{
    {
        // Both view models are destroyed at the end of this block after init has subscribed them;
        // the events fired afterwards must leave updates empty.
        VMK::PivotVM_TAVO pivot(&presenter);
        pivot.init(&product);
        VMK::PlaytoneVM playtone(&presenter);
        playtone.init(&product);
    }
    VMK::DataEventArgs changed(L"enable_auto_pivot_changed");
    product.fireDataEvent(VMK::kPivotPluginId, &changed);
    VMK::DataEventArgs read(L"evt.playtone.update");
    product.fireDataEvent(VMK::kPresetPluginId, &read);
    EXPECT_TRUE(presenter.updates.empty());
}

} // namespace
