// The gamma plug-in over a displays plug-in of three monitors on two outputs: emulated values,
// their events, applying on the worker, saving, and following the displays plug-in.
#include "GammaPluginFixture.h"

#include "support/HoldJob.h"

#include <DataEventArgs.h>
#include <DdcSupportEventArgs.h>
#include <GammaSaveFailedEventArgs.h>
#include <GammaSettingsFile.h>
#include <IExecute.h>
#include <IStorage.h>

#include <sim/Machine.h>

#include <cstring>
#include <map>
#include <thread>
#include <mutex>

namespace test {
namespace {

constexpr const wchar_t* kFirstGdiName = L"\\\\.\\DISPLAY1";

double doubleAt(const std::vector<std::uint8_t>& bytes, size_t at)
{
    double value = 0;
    if (bytes.size() >= at + 8)
        std::memcpy(&value, bytes.data() + at, 8);
    return value;
}

int valueOf(VMK::IGdi& gamma, int display, int code)
{
    int type = -1;
    int maximum = -1;
    int current = -1;
    EXPECT_TRUE(gamma.getVcp(display, code, type, maximum, current)) << "code " << code;
    return current;
}

std::vector<std::pair<std::wstring, int>> keysAndValues(const std::vector<GammaEvent>& events)
{
    std::vector<std::pair<std::wstring, int>> pairs;
    for (const GammaEvent& event : events)
        pairs.emplace_back(event.key, event.current);
    return pairs;
}

using Pairs = std::vector<std::pair<std::wstring, int>>;

TEST_F(GammaPluginTest, AnEqualValueChangesNothing)
{
    startProduct();
    const int appliesBefore = gamma().applies;
    EXPECT_FALSE(gamma().setVcp(kFirstOutput, 0x10, 50));
    EXPECT_FALSE(gamma().setVcp(kFirstOutput, 0x14, 11));
    EXPECT_FALSE(gamma().setVcp(kFirstOutput, 0x1A, 100));
    EXPECT_FALSE(gamma().setVcp(kFirstOutput, 0xDC, 0));
    drainWorker();
    EXPECT_TRUE(events.take().empty());
    EXPECT_EQ(gamma().applies, appliesBefore);
}

TEST_F(GammaPluginTest, WrittenValuesReadBackAsTheControlsShowThem)
{
    startProduct();
    int type = -1;
    int maximum = -1;
    int current = -1;
    ASSERT_TRUE(gamma().getVcp(kFirstOutput, 0x14, type, maximum, current));
    EXPECT_EQ((std::vector<int>{type, maximum, current}), (std::vector<int>{0, 11, 11}));

    EXPECT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 150));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 100);
    drainWorker();
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp16", 100}}));

    // A display mode brings its brightness, contrast and colour preset.
    EXPECT_TRUE(gamma().setVcp(kFirstOutput, 0xDC, 1));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 40);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x12), 79);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x14), 5);
    ASSERT_TRUE(gamma().getVcp(kFirstOutput, 0xDC, type, maximum, current));
    EXPECT_EQ((std::vector<int>{type, maximum, current}), (std::vector<int>{0, 16, 1}));
    // One without a row shows neutral and native.
    EXPECT_TRUE(gamma().setVcp(kFirstOutput, 0xDC, 9));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 50);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x12), 50);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x14), 2);
    drainWorker();
    const std::vector<GammaEvent> modes = events.take();
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[1].key, L"vcp220");
    EXPECT_EQ(modes[1].display, kFirstOutput);
    EXPECT_EQ(modes[1].maximum, 16);
    EXPECT_EQ(modes[1].current, 9);
}

// Every ramp here is one the default machine takes (a red gain of 40 would stray too far from
// identity), and each step's events are compared once its apply ran: nothing comes back refused.
TEST_F(GammaPluginTest, TheUserPresetBringsBackTheUsersGains)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x16, 60));
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x18, 80));
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x14, 5));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x16), 100);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x1A), 89); // 229 of 256
    // A gain written under a table preset is kept for the user preset.
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x1A, 90));
    drainWorker();
    events.take();

    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x14, 11));
    drainWorker();
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp20", 11}, {L"vcp22", 60}, {L"vcp24", 80}, {L"vcp26", 90}}));

    // The other user presets have no gains of their own.
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x14, 12));
    drainWorker();
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp20", 12}, {L"vcp22", 100}, {L"vcp24", 100}, {L"vcp26", 100}}));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x14), 12);
}

TEST_F(GammaPluginTest, MonitorsOfOneOutputShareItsSettingAndDisplayZeroIsTheCurrentOne)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kCloneOfFirst, 0x12, 70));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x12), 70);
    drainWorker();
    const std::vector<GammaEvent> shared = events.take();
    ASSERT_EQ(shared.size(), 1u);
    EXPECT_EQ(shared[0].display, kFirstOutput);

    ASSERT_TRUE(gamma().setVcp(0, 0x12, 30)); // the current display is the second output's
    EXPECT_EQ(valueOf(gamma(), kSecondOutput, 0x12), 30);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x12), 70);
    drainWorker();
    EXPECT_EQ(events.take().at(0).display, kSecondOutput);
}

TEST_F(GammaPluginTest, UnknownDisplaysCodesAndRampSizesAreRefused)
{
    startProduct();
    int type = 0;
    int maximum = 0;
    int current = 0;
    EXPECT_FALSE(gamma().setVcp(0x10003, 0x10, 70));
    EXPECT_FALSE(gamma().getVcp(0x10003, 0x10, type, maximum, current));
    EXPECT_FALSE(gamma().reapply(0x10003));
    EXPECT_FALSE(gamma().getVcpValues(0x10003, 0x10, nullptr));
    EXPECT_FALSE(gamma().setVcp(kFirstOutput, 0x60, 3));
    EXPECT_FALSE(gamma().getVcp(kFirstOutput, 0x60, type, maximum, current));
    EXPECT_FALSE(gamma().getVcpValues(kFirstOutput, 0x60, nullptr));
    EXPECT_TRUE(events.take().empty());

    std::vector<std::uint16_t> ramp(769, 0);
    EXPECT_FALSE(gamma().setCustomRamp(kFirstOutput, ramp.data(), 1535));
    EXPECT_FALSE(gamma().setCustomRamp(kFirstOutput, ramp.data(), 1537));
    EXPECT_FALSE(gamma().setCustomRamp(0x10003, ramp.data(), 1536));

    std::list<int> values;
    EXPECT_TRUE(gamma().getVcpValues(kFirstOutput, 0x14, &values));
    EXPECT_EQ(values, (std::list<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(gamma().getVcpValues(kFirstOutput, 0x10, nullptr));
    EXPECT_TRUE(gamma().getVcpValues(kFirstOutput, 0xDC, &values));
    EXPECT_EQ(values, (std::list<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(GammaPluginTest, ACustomRampShowsFromTheNextApply)
{
    startProduct();
    std::vector<std::uint16_t> ramp(768);
    for (int i = 0; i < 768; ++i)
        ramp[i] = static_cast<std::uint16_t>((i % 256) * 257 / 2 + 64 * 256); // within reach of identity
    ASSERT_TRUE(gamma().setCustomRamp(kFirstOutput, ramp.data(), 1536));
    drainWorker();
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 0) << "nothing is applied yet";
    ASSERT_TRUE(gamma().reapply(kFirstOutput));
    drainWorker();
    const auto shown = shownRamp(kFirstGdiName);
    EXPECT_TRUE(std::equal(ramp.begin(), ramp.end(), shown.begin()));
    EXPECT_EQ(gamma().savingApplies, 0);
}

TEST_F(GammaPluginTest, AQuickSeriesOfChangesEndsInOneApplyOfTheNewest)
{
    startProduct();
    auto hold = std::make_shared<HoldJob>();
    std::shared_ptr<VMK::IVMKJob> job = hold;
    ASSERT_TRUE(dynamic_cast<VMK::IExecute&>(product()).runOnWorker(&job, nullptr, 2));
    ASSERT_TRUE(hold->waitUntilHeld());
    const int appliesBefore = gamma().applies;
    for (int brightness = 51; brightness <= 60; ++brightness)
        ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, brightness));
    EXPECT_EQ(events.take().size(), 10u) << "every change is announced at once";
    hold->release();
    drainWorker();

    EXPECT_EQ(gamma().applies - appliesBefore, 1);
    EXPECT_EQ(gamma().savingApplies, 1);
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 3277); // brightness 0.6 lifts black by 3276.8
    EXPECT_EQ(doubleAt(firstSettingsFile(), 8), 0.6);
    EXPECT_EQ(firstSettingsFile().size(), 88u);
}

TEST_F(GammaPluginTest, AfterARestartTheUserPresetsGainsComeFromTheFilesTail)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x16, 60));
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x18, 80));
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x14, 5));
    drainWorker();
    stopProduct();

    startProduct();
    // Preset 5's own balance comes from the record ...
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x14), 5);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x18), 98);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x1A), 89);
    // ... the user's gains from the tail.
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x14, 11));
    drainWorker();
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp20", 11}, {L"vcp22", 60}, {L"vcp24", 80}, {L"vcp26", 100}}));
    stopProduct();

    startProduct();
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x16), 60);
    EXPECT_EQ(shownRamp(kFirstGdiName)[255], 39167) << "the start shows the saved setting"; // 65535 * 153 / 256 + 0.5
}

TEST_F(GammaPluginTest, ResetDefaultsShowsNeutralAndSavesIt)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 60));
    drainWorker();
    events.take();
    gamma().resetDefaults(kCloneOfFirst);
    drainWorker();
    const std::vector<GammaEvent> reset = events.take();
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0].key, L"vcp4");
    EXPECT_EQ((std::vector<int>{reset[0].display, reset[0].code, reset[0].type, reset[0].maximum, reset[0].current}),
              (std::vector<int>{kFirstOutput, 4, 0, 1, 1}));
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 0);
    EXPECT_EQ(shownRamp(kFirstGdiName)[255], 65535);
    EXPECT_EQ(doubleAt(firstSettingsFile(), 8), 0.5);
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 50);
}

// A monitor that speaks DDC/CI again sets its own picture: no ramp may stay on top of it.
TEST_F(GammaPluginTest, ADisplayThatSpeaksDdcCiAgainShowsANeutralRampAndKeepsIt)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kSecondOutput, 0x10, 80));
    drainWorker();
    ASSERT_EQ(shownRamp(L"\\\\.\\DISPLAY2")[0], 9830); // (0.8 - 0.5) * 0.5 * 65536 + 0.5

    VMK::DdcSupportEventArgs lost(kSecondOutput, false);
    product().fireDataEvent(VMK::kDdcPluginId, &lost);
    drainWorker();
    EXPECT_EQ(shownRamp(L"\\\\.\\DISPLAY2")[0], 9830) << "without DDC/CI the emulation stays";

    VMK::DdcSupportEventArgs regained(kSecondOutput, true);
    product().fireDataEvent(VMK::kDdcPluginId, &regained);
    drainWorker();
    EXPECT_EQ(shownRamp(L"\\\\.\\DISPLAY2")[0], 0);
    EXPECT_EQ(shownRamp(L"\\\\.\\DISPLAY2")[255], 65535);
    EXPECT_EQ(valueOf(gamma(), kSecondOutput, 0x10), 50);
    EXPECT_EQ(shownRamp(kFirstGdiName)[255], 65535) << "the other output is left alone";
}

// The files a save could not write, as the plug-in reported them.
class SaveFailures : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        if (auto* failed = dynamic_cast<VMK::GammaSaveFailedEventArgs*>(args)) {
            std::lock_guard lock(mutex_);
            failures_.emplace_back(failed->display, failed->path);
        }
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}
    std::vector<std::pair<int, std::wstring>> failures()
    {
        std::lock_guard lock(mutex_);
        return failures_;
    }

private:
    std::mutex mutex_;
    std::vector<std::pair<int, std::wstring>> failures_;
};

// The settings file is one for all users of the machine: a file the user may not replace (one
// another user wrote) keeps the setting before, and the failure is told rather than lost.
TEST_F(GammaPluginTest, ASettingThatCannotBeSavedIsReportedWithItsFile)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 60));
    drainWorker();
    std::wstring folder;
    dynamic_cast<VMK::IStorage&>(product()).getFolder(VMK::IStorage::kCommonDataFolder, folder);
    const std::wstring settings = folder + L"\\DEL40EE (.._J4_2)gdi.settings";
    ASSERT_TRUE(SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_READONLY));
    SaveFailures failures;
    product().addListener(VMK::kDataEventKind, VMK::kGammaPluginId, &failures);

    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 70));
    drainWorker();
    EXPECT_EQ(failures.failures(), (std::vector<std::pair<int, std::wstring>>{{kFirstOutput, settings}}));
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 6554) << "the screen shows the setting"; // 0.2 * 0.5 * 65536 + 0.5
    EXPECT_EQ(doubleAt(firstSettingsFile(), 8), 0.6) << "the file keeps the one before";

    ASSERT_TRUE(SetFileAttributesW(settings.c_str(), FILE_ATTRIBUTE_NORMAL));
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 75));
    drainWorker();
    EXPECT_EQ(failures.failures().size(), 1u) << "a save that works reports nothing";
    product().removeListener(VMK::kDataEventKind, VMK::kGammaPluginId, &failures);
}

// Made after the gamma plug-in and before the context menu, it sends a display event as it is
// initialised and tells whether the menu existed after it.
class EarlyDisplayEvent : public VMK::PlugInBase {
public:
    explicit EarlyDisplayEvent(VMK::IProduct* product) : PlugInBase(product, VMK::kPreferencePluginId) {}
    void init() override
    {
        VMK::DataEventArgs changed(L"control_disp_changed");
        product()->fireDataEvent(VMK::kDisplaysPluginId, &changed);
        menuMadeByTheEvent = product()->findPlugin(VMK::kContextMenuPluginId) != nullptr;
        enterState(VMK::kPluginRunning);
    }
    bool getName(std::wstring& name) override
    {
        name = L"EarlyDisplayEvent";
        return true;
    }
    static inline std::atomic<bool> menuMadeByTheEvent{false};
};

TEST_F(GammaPluginTest, ADisplayEventBeforeTheMenuExistsLeavesTheMenuToItsTurn)
{
    EarlyDisplayEvent::menuMadeByTheEvent = true;
    startProduct(VMK::pluginBuilderOf<EarlyDisplayEvent>());
    EXPECT_FALSE(EarlyDisplayEvent::menuMadeByTheEvent);
    // Made in its turn, the menu is rebuilt by the next display event.
    VMK::DataEventArgs other(L"control_disp_changed");
    product().fireDataEvent(VMK::kDisplaysPluginId, &other);
    EXPECT_EQ(menuRebuilds(), 1);
}

TEST_F(GammaPluginTest, DisplayEventsRebuildTheMenuAndSettingChangesApplyWithoutSaving)
{
    startProduct();
    const int appliesBefore = gamma().applies;
    VMK::DataEventArgs other(L"control_disp_changed");
    product().fireDataEvent(VMK::kDisplaysPluginId, &other);
    EXPECT_EQ(menuRebuilds(), 1);
    drainWorker();
    EXPECT_EQ(gamma().applies, appliesBefore);

    VMK::DataEventArgs settingChanged(VMK::kSettingChangedKey);
    product().fireDataEvent(VMK::kDisplaysPluginId, &settingChanged);
    drainWorker();
    EXPECT_EQ(menuRebuilds(), 2);
    EXPECT_EQ(gamma().applies - appliesBefore, 2) << "one per screen";
    EXPECT_EQ(gamma().savingApplies, 0);
    EXPECT_TRUE(firstSettingsFile().empty());
}

TEST_F(GammaPluginTest, AConfigChangeReadsTheFilesAgain)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 60));
    drainWorker();
    // Another program's copy of the setting: brightness 0.55.
    std::wstring folder;
    dynamic_cast<VMK::IStorage&>(product()).getFolder(VMK::IStorage::kCommonDataFolder, folder);
    VMK::_GDI_Setting setting;
    setting.brightness = 0.55;
    ASSERT_TRUE(VMK::GammaSettingsFile::write(folder + L"\\DEL40EE (.._J4_2)gdi.settings", setting, VMK::UserRgb{}));

    VMK::DataEventArgs configChanged(VMK::kConfigChangedKey);
    product().fireDataEvent(VMK::kDisplaysPluginId, &configChanged);
    drainWorker();
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 55);
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 1638); // (0.55 - 0.5) * 0.5 * 65536 + 0.5
}

class NarrowGammaTest : public GammaPluginTest {
protected:
    static std::string narrowMachine()
    {
        std::string description = sim::defaultMachineDescription();
        const std::string tag = "<displays taskbar-height=\"48\"";
        description.replace(description.find(tag), tag.size(), tag + " gamma-range=\"32\"");
        return description;
    }
    NarrowGammaTest() : GammaPluginTest(narrowMachine()) {}
};

TEST_F(NarrowGammaTest, ARampTheDeviceRefusesIsAnnouncedButNotSaved)
{
    startProduct();
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 55)); // black lifted by 6 of 256: taken
    drainWorker();
    ASSERT_EQ(shownRamp(kFirstGdiName)[0], 1638);
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp16", 55}}));

    // By 64 of 256: refused. The change is announced, then taken back with the refusal.
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 100));
    drainWorker();
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp16", 100}, {L"vcp16", 55}, {L"ramp_refused", 100}}));
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 1638) << "the screen keeps its ramp";
    EXPECT_EQ(doubleAt(firstSettingsFile(), 8), 0.55) << "the file keeps what the screen shows";
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 55) << "and so does the plug-in";
    // A gain that strays too far comes back as well.
    ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x1A, 20));
    drainWorker();
    EXPECT_EQ(keysAndValues(events.take()), (Pairs{{L"vcp26", 20}, {L"vcp26", 100}, {L"ramp_refused", 20}}));
    EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x1A), 100);
    EXPECT_EQ(shownRamp(kFirstGdiName)[0], 1638);
}

// A refused ramp that a newer change overtook before its refusal came back is not told on its
// own: the newest change decides. Shown, it stands; refused, it is taken back with every value
// it could not show, the one it carried over from the overtaken change included. Either way the
// page ends at what the screen shows, and hears once of each value the screen did not take.
TEST_F(NarrowGammaTest, ARefusedRampThatANewerChangeOvertookIsToldThroughTheNewest)
{
    struct Case {
        const char* name;
        int code;
        int value;
        Pairs told; // after the two changes' own announcements
        int brightness;
        std::uint16_t black; // the first entry of the ramp the screen shows
    };
    const Case cases[] = {
        {"a brightness the screen takes", 0x10, 60, {}, 60, 3277},
        {"a contrast that carries the refused brightness", 0x12, 70,
         {{L"vcp16", 55}, {L"ramp_refused", 100}, {L"vcp18", 50}, {L"ramp_refused", 70}}, 55, 1638},
    };
    startProduct();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 55));
        drainWorker();
        events.take();

        auto hold = gamma().holdNextApply();
        ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 100)); // refused once applied
        ASSERT_TRUE(hold->waitUntilHeld());
        ASSERT_TRUE(gamma().setVcp(kFirstOutput, c.code, c.value));
        hold->release();
        drainWorker();

        Pairs expected{{L"vcp16", 100}, {L"vcp" + std::to_wstring(c.code), c.value}};
        expected.insert(expected.end(), c.told.begin(), c.told.end());
        EXPECT_EQ(keysAndValues(events.take()), expected);
        EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), c.brightness);
        EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x12), 50);
        EXPECT_EQ(shownRamp(kFirstGdiName)[0], c.black);
        EXPECT_EQ(doubleAt(firstSettingsFile(), 8), c.brightness / 100.0);
    }
}

// The take-back of a refused ramp is one step with the callers' changes: a change made on another
// thread in any gap between the steps of the refused apply, its take-back's look and store
// included, is never set back under the caller. Each round lets the change in at a later gap; the
// plug-in always ends at the value it told last for each code.
TEST_F(NarrowGammaTest, AChangeMadeWhileARefusedRampIsTakenBackIsNeverLost)
{
    startProduct();
    int round = 1;
    for (bool changed = true; changed; ++round) {
        SCOPED_TRACE("the change in gap " + std::to_string(round));
        gamma().setVcp(kFirstOutput, 0x12, 50);
        gamma().setVcp(kFirstOutput, 0x10, 55);
        drainWorker();
        events.take();

        int gaps = 0;
        changed = false;
        gamma().preemptNextApply([&] {
            if (++gaps != round)
                return;
            // Another thread's change, made while the worker stands in this gap.
            std::thread([&] { changed = gamma().setVcp(kFirstOutput, 0x12, 52); }).join();
        });
        ASSERT_TRUE(gamma().setVcp(kFirstOutput, 0x10, 100)); // refused once applied
        drainWorker(); // the refused apply, which posted the change's own apply if it came
        drainWorker();

        std::map<int, int> told;
        for (const GammaEvent& event : events.take())
            if (event.key.rfind(L"vcp", 0) == 0)
                told[event.code] = event.current;
        for (const auto& [code, value] : told)
            EXPECT_EQ(valueOf(gamma(), kFirstOutput, code), value) << "code " << code;
        EXPECT_EQ(valueOf(gamma(), kFirstOutput, 0x10), 55) << "the screen never took 100";
    }
    EXPECT_GT(round, 3) << "the apply had gaps to make the change in";
}

} // namespace
} // namespace test
