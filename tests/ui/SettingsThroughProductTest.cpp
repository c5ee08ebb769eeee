// The settings pages' view models through the program's own product, its plug-ins and a
// dialog's external object, on the default machine: rotation turns the DELL's desktop, the
// preferences change the dialog's window, the utilities change the machine's mouse and start
// the Magnifier; "Start with Windows" says why it stays on.
#include "UiFixture.h"

#include "support/MonitorSource.h"
#include "support/RegistryWriter.h"

#include <sim/Desktop.h>
#include <sim/InputSettings.h>
#include <sim/LayeredWindows.h>
#include <sim/SystemProfile.h>

#include <algorithm>

namespace {

constexpr const char* kDell = "dell-s2817q";

uint32_t handleOf(HWND window)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
}

class SettingsThroughProductTest : public test::UiTest {
protected:
    // The machine as described by default, not the tests' one-monitor desk.
    SettingsThroughProductTest() : UiTest("") {}

    std::wstring getData(const std::wstring& name) { return external(L"getData", {name}); }
    std::wstring setData(const std::wstring& name, const std::wstring& value)
    {
        return external(L"setData", {name, value});
    }
    size_t magnifiers()
    {
        const auto processes = machine().component<sim::Desktop>().processes();
        return std::count_if(processes.begin(), processes.end(), [](const sim::Desktop::Process& process) {
            return process.imagePath == L"C:\\Windows\\System32\\Magnify.exe";
        });
    }
};

TEST_F(SettingsThroughProductTest, RotationTurnsTheDellsDesktop)
{
    startProduct();
    openDialog();
    const sim::SourceSettings upright = test::sourceSettingsOf(machine(), kDell);
    ASSERT_EQ(upright.orientation, sim::Orientation::Landscape);

    EXPECT_EQ(setData(L"pivot.orient", L"90"), L"true");
    const sim::SourceSettings turned = test::sourceSettingsOf(machine(), kDell);
    EXPECT_EQ(turned.orientation, sim::Orientation::Portrait);
    EXPECT_EQ(turned.desktopWidth(), upright.desktopHeight());
    EXPECT_EQ(turned.desktopHeight(), upright.desktopWidth());

    // An angle the page does not offer turns it back upright.
    EXPECT_EQ(setData(L"pivot.orient", L"45"), L"true");
    EXPECT_EQ(test::sourceSettingsOf(machine(), kDell).orientation, sim::Orientation::Landscape);
}

TEST_F(SettingsThroughProductTest, PreferencesChangeTheDialogsWindow)
{
    startProduct(DdcKind::Program, PreferencesKind::Program);
    openDialog();
    const uint32_t window = handleOf(dialog().hwnd());

    EXPECT_EQ(setData(L"preferences.transparency", L"200"), L"true");
    const auto looks = machine().component<sim::LayeredWindows>().looksOf(window);
    ASSERT_FALSE(looks.empty());
    EXPECT_EQ(looks.back().kind, sim::LayeredLook::Kind::Attributes);
    EXPECT_EQ(looks.back().constantAlpha, 200);
    EXPECT_EQ(getData(L"preferences.native_transparency"), L"200");

    EXPECT_EQ(setData(L"preferences.always_on_top", L"1"), L"true");
    EXPECT_TRUE(machine().component<sim::Desktop>().window(window)->topmost);
    EXPECT_EQ(getData(L"preferences.always_on_top"), LR"({"name":"preferences.always_on_top","value":"1"})");
    EXPECT_EQ(setData(L"preferences.always_on_top", L"0"), L"true");
    EXPECT_FALSE(machine().component<sim::Desktop>().window(window)->topmost);
}

// A standard user turns "Start with Windows" off while an administrator's Run value starts the
// program for everyone: the switch stays on and the page is told why.
TEST_F(SettingsThroughProductTest, StartWithWindowsStaysOnUnderAnAdministratorsValueAndSaysWhy)
{
    startProduct(DdcKind::Program, PreferencesKind::Program);
    openDialog();
    // The first start wrote the user's value: the machine refuses a standard user.
    EXPECT_EQ(getData(L"preferences.run_at_startup"), LR"({"name":"preferences.run_at_startup","value":"1"})");
    auto& profile = machine().component<sim::SystemProfile>();
    profile.setElevated(true);
    test::writeRegistryText(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run",
                            L"TAVO Monovue", L"\"" + profile.programPath() + L"\" startup_folder");
    profile.setElevated(false);

    EXPECT_EQ(setData(L"preferences.run_at_startup", L"0"), L"false");
    EXPECT_EQ(getData(L"preferences.run_at_startup"),
              LR"({"name":"preferences.run_at_startup","value":"1","note":"Windows starts TAVO Monovue for every )"
              LR"(user of this PC. Only an administrator can turn that off."})");
    EXPECT_EQ(getData(L"preferences.native_run_at_startup"), L"1");
}

TEST_F(SettingsThroughProductTest, UtilitiesChangeTheMouseAndStartTheMagnifier)
{
    startProduct();
    openDialog();
    auto& input = machine().component<sim::InputSettings>();

    EXPECT_EQ(setData(L"mouse.pointer", L"47"), L"true");
    EXPECT_EQ(input.mouseSpeed(), 9u);
    EXPECT_EQ(getData(L"mouse.pointer"), LR"({"name":"mouse.pointer","supported":1,"min":5,"max":100,"step":5,"value":45})");

    EXPECT_EQ(setData(L"utilities.magnifier", L"1"), L"true");
    EXPECT_EQ(magnifiers(), 1u);
    EXPECT_EQ(getData(L"utilities.magnifier"), LR"({"name":"utilities.magnifier","supported":1,"value":"1"})");
    EXPECT_EQ(setData(L"utilities.magnifier", L"2"), L"true");
    EXPECT_EQ(magnifiers(), 0u);
}

} // namespace
