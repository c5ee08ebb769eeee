// The "preset" view model in the product on the default machine: presets are offered for the
// DELL, which speaks DDC/CI, and not for the AOC, whose settings the gamma emulation keeps;
// names and commands the plug-in could not honour are refused, not taken for work done; what
// became of a write of the shown monitor's preset file is told, another monitor's is not.
#include "UiFixture.h"

#include <IDisplay.h>
#include <IPlugin.h>
#include <PresetFileEventArgs.h>

#include <cwchar>
#include <string>
#include <vector>

namespace {

// Identifier handed to setCurrentDisplay to show the AOC; the second test asserts the monitor
// shown at start is another one.
constexpr DWORD kAocWithoutDdc = 0x10002;

class PresetMembersTest : public test::UiTest {
protected:
    PresetMembersTest() : UiTest(sim::defaultMachineDescription()) {}
    void SetUp() override
    {
        // The dialog opens only once the preset plug-in reports kPluginRunning, so the answers
        // below come from a running plug-in.
        startProduct();
        VMK::IPlugin* presets = product().getPlugin(VMK::kPresetPluginId);
        ASSERT_NE(presets, nullptr);
        ASSERT_TRUE(test::waitUntil([presets] { return presets->getState() == VMK::kPluginRunning; }));
        openDialog();
        // Defining update_Data on the page records its calls, which the second test reads back
        // through callsOf.
        page().defineFunction(L"update_Data", nullptr);
    }
};

TEST_F(PresetMembersTest, PresetsAreOfferedOnlyWhereTheMonitorSpeaksDdcCi)
{
    // At start the shown monitor reports support, the built-in "Factory Default" as value, no user
    // presets and progress -1.
    EXPECT_EQ(external(L"getData", {L"preset.names"}),
              LR"({"name":"preset.names","supported":1,"value":"Factory Default","values":[]})");
    EXPECT_EQ(external(L"getData", {L"preset.progress"}), LR"({"name":"preset.progress","value":-1})");
    struct Refused {
        const wchar_t* command;
        std::wstring argument;
    };
    // Each entry must be refused: a save with an empty name, the built-in name or 101 characters,
    // and an apply or delete of an unknown preset or of the built-in one.
    const Refused refused[] = {
        {L"preset.save", L""},
        {L"preset.save", L"Factory Default"},
        {L"preset.save", std::wstring(101, L'x')},
        {L"preset.apply", L"Nothing"},
        {L"preset.delete", L"Nothing"},
        {L"preset.delete", L"Factory Default"},
    };
    for (const Refused& call : refused) {
        // Each wide character is narrowed on its own, which holds for these ASCII commands, so a
        // failure names its command.
        SCOPED_TRACE(testing::Message() << std::string(call.command, call.command + std::wcslen(call.command)));
        EXPECT_EQ(external(L"call", {call.command, call.argument}), L"") << "refused";
    }

    // On the AOC the names report supported 0 with no value or list, and a save is refused.
    dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->setCurrentDisplay(kAocWithoutDdc);
    EXPECT_EQ(external(L"getData", {L"preset.names"}), LR"({"name":"preset.names","supported":0})");
    EXPECT_EQ(external(L"call", {L"preset.save", L"Evening"}), L"");
    EXPECT_EQ(external(L"call", {L"preset.cancel", L""}), L"1") << "a cancel is always taken";
}

TEST_F(PresetMembersTest, AFilesOutcomeIsToldOnlyForTheShownMonitor)
{
    const int shown = static_cast<int>(
        dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->getCurrentDisplay());
    ASSERT_NE(shown, static_cast<int>(kAocWithoutDdc));
    // The AOC's outcome sits between the shown monitor's, so the expected list checks that it is
    // dropped and that the order holds.
    const struct {
        int display;
        VMK::SaveAnswer answer;
    } outcomes[] = {
        {shown, VMK::SaveAnswer::refused(ERROR_ACCESS_DENIED)},
        {static_cast<int>(kAocWithoutDdc), VMK::SaveAnswer::waiting()},
        {shown, VMK::SaveAnswer::refused(ERROR_DISK_FULL)},
        {shown, VMK::SaveAnswer::waiting()},
        {shown, VMK::SaveAnswer::waitingInMemory()},
        {shown, VMK::SaveAnswer::written()},
    };
    for (const auto& outcome : outcomes) {
        VMK::PresetFileEventArgs told(outcome.display, outcome.answer);
        product().fireDataEvent(VMK::kPresetPluginId, &told);
    }
    pump();
    std::vector<std::wstring> notices;
    // Only update_Data calls whose first argument names preset.file are kept; other updates to the
    // page are ignored.
    for (const auto& arguments : page().callsOf(L"update_Data")) {
        if (!arguments.empty() && arguments[0].find(L"\"preset.file\"") != std::wstring::npos)
            notices.push_back(arguments[0]);
    }
    // Five notices in firing order: access denied gives reason read_only, disk full gives
    // disk_full, and the AOC's waiting is absent.
    EXPECT_EQ(notices, (std::vector<std::wstring>{
                           LR"({"name":"preset.file","value":"refused","reason":"read_only"})",
                           LR"({"name":"preset.file","value":"refused","reason":"disk_full"})",
                           LR"({"name":"preset.file","value":"waiting"})",
                           LR"({"name":"preset.file","value":"memory"})",
                           LR"({"name":"preset.file","value":"written"})",
                       }));
}

} // namespace
