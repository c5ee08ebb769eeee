// The "preset" view model in the product on the default machine: presets are offered for the
// DELL, which speaks DDC/CI, and not for the AOC, whose settings the gamma emulation keeps;
// names and commands the plug-in could not honour are refused, not taken for work done.
#include "UiFixture.h"

#include <IDisplay.h>
#include <IPlugin.h>

#include <cwchar>
#include <string>

namespace {

constexpr DWORD kAocWithoutDdc = 0x10002;

class PresetMembersTest : public test::UiTest {
protected:
    PresetMembersTest() : UiTest(sim::defaultMachineDescription()) {}
    void SetUp() override
    {
        startProduct();
        VMK::IPlugin* presets = product().getPlugin(VMK::kPresetPluginId);
        ASSERT_NE(presets, nullptr);
        ASSERT_TRUE(test::waitUntil([presets] { return presets->getState() == VMK::kPluginRunning; }));
        openDialog();
        page().defineFunction(L"update_Data", nullptr);
    }
};

TEST_F(PresetMembersTest, PresetsAreOfferedOnlyWhereTheMonitorSpeaksDdcCi)
{
    EXPECT_EQ(external(L"getData", {L"preset.names"}),
              LR"({"name":"preset.names","supported":1,"value":"Factory Default","values":[]})");
    EXPECT_EQ(external(L"getData", {L"preset.progress"}), LR"({"name":"preset.progress","value":-1})");
    struct Refused {
        const wchar_t* command;
        std::wstring argument;
    };
    const Refused refused[] = {
        {L"preset.save", L""},
        {L"preset.save", L"Factory Default"},
        {L"preset.save", std::wstring(101, L'x')},
        {L"preset.apply", L"Nothing"},
        {L"preset.delete", L"Nothing"},
        {L"preset.delete", L"Factory Default"},
    };
    for (const Refused& call : refused) {
        SCOPED_TRACE(testing::Message() << std::string(call.command, call.command + std::wcslen(call.command)));
        EXPECT_EQ(external(L"call", {call.command, call.argument}), L"") << "refused";
    }

    dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId))->setCurrentDisplay(kAocWithoutDdc);
    EXPECT_EQ(external(L"getData", {L"preset.names"}), LR"({"name":"preset.names","supported":0})");
    EXPECT_EQ(external(L"call", {L"preset.save", L"Evening"}), L"");
    EXPECT_EQ(external(L"call", {L"preset.cancel", L""}), L"1") << "a cancel is always taken";
}

} // namespace
