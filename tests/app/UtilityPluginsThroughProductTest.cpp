// The preferences (plug-in 4) and system utilities (plug-in 38) as the program builds them, on
// the default machine: what the first start stores, the Desktop shortcut, and the Magnifier
// and mouse settings switched.
#include "AppFixture.h"
#include "support/RegistryText.h"

#include <ISystemUtilities.h>
#include <PreferencePlugin.h>

#include <sim/Desktop.h>
#include <sim/InputSettings.h>

#include <objbase.h>
#include <shobjidl.h>

#include <memory>

namespace {

using test::AppTest;
using test::RunningInstance;

constexpr const wchar_t* kProductKey = L"Software\\Vellmark\\TAVO Monovue";

std::optional<std::wstring> userValue(const wchar_t* name)
{
    return test::registryText(HKEY_CURRENT_USER, kProductKey, name);
}

// The target of a shortcut file; empty when it cannot be read.
std::wstring linkTarget(const std::wstring& path)
{
    IShellLinkW* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                reinterpret_cast<void**>(&link))))
        return {};
    std::wstring target;
    IPersistFile* file = nullptr;
    // The file is loaded through the link's IPersistFile interface, then GetPath reads the target;
    // only S_OK counts, because GetPath also returns S_FALSE when there is no path, and in that
    // case target stays empty.
    if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        WCHAR buffer[MAX_PATH] = {};
        if (SUCCEEDED(file->Load(path.c_str(), STGM_READ)) && link->GetPath(buffer, MAX_PATH, nullptr, 0) == S_OK)
            target = buffer;
        // Each interface is released only on the path that obtained it, so no early return leaks
        // one.
        file->Release();
    }
    link->Release();
    return target;
}

class UtilityPluginsThroughProductTest : public AppTest {
protected:
    void startProgram()
    {
        // Starts the program with its own product builders and no fake displays, so the plug-ins
        // under test are the ones the program itself builds.
        instance_ = std::make_unique<RunningInstance>(L"startup_folder", nullptr, VMK::productBuilders());
        ASSERT_TRUE(instance_->waitUntilRunning());
        // product_ stays null until the instance reports running; every test calls this helper
        // before reaching any plug-in.
        product_ = instance_->app()->product();
        ASSERT_NE(product_, nullptr);
    }
    template <class Interface>
    Interface* plugin(int id)
    {
        // Gives null both when no plug-in has that id and when the plug-in does not implement
        // Interface, because dynamic_cast of a null pointer or of an unrelated type yields null.
        return dynamic_cast<Interface*>(product_->getPlugin(id));
    }
    size_t magnifiers()
    {
        // Counts the simulated desktop's processes whose image is the system Magnifier executable;
        // each comparison adds 0 or 1.
        size_t count = 0;
        for (const sim::Desktop::Process& process : desktop().processes())
            count += process.imagePath == L"C:\\Windows\\System32\\Magnify.exe";
        return count;
    }

    std::unique_ptr<RunningInstance> instance_;
    VMK::IProduct* product_ = nullptr;
};

TEST_F(UtilityPluginsThroughProductTest, TheFirstStartStoresOnlyWhatWasRead)
{
    startProgram();
    VMK::IPlugin* preferences = product_->getPlugin(VMK::kPreferencePluginId);
    ASSERT_NE(preferences, nullptr);
    EXPECT_EQ(preferences->getState(), VMK::kPluginRunning);
    // Read at construction, and by the shell context menu.
    EXPECT_EQ(userValue(L"run_at_startup"), L"1");
    EXPECT_EQ(userValue(L"context_menu"), L"1");
    // None of these four settings has been read yet at first start, so none has been stored under
    // the key.
    for (const wchar_t* unread : {L"transparency", L"always_on_top", L"enable_shortcut", L"enable_auto_update"})
        EXPECT_FALSE(userValue(unread));
    // Reading the transparency gives the default 255 and stores it as a side effect, which the
    // next check sees as the text "255".
    EXPECT_EQ(plugin<VMK::IPreference>(VMK::kPreferencePluginId)->getTransparency(), 255);
    EXPECT_EQ(userValue(L"transparency"), L"255");
}

TEST_F(UtilityPluginsThroughProductTest, TheShortcutOnTheDesktopStartsTheProgram)
{
    startProgram();
    auto* preferences = plugin<VMK::IPreference>(VMK::kPreferencePluginId);
    ASSERT_NE(preferences, nullptr);

    // Turning the shortcut on creates a link file on the Desktop whose target is the installed
    // executable.
    EXPECT_TRUE(preferences->setEnableShortcut(true));
    EXPECT_EQ(linkTarget(L"C:\\Users\\User\\Desktop\\TAVO Monovue.lnk"),
              L"C:\\Program Files (x86)\\Vellmark\\TAVO Monovue\\Monovue.exe");
}

TEST_F(UtilityPluginsThroughProductTest, TheUtilitiesSwitchTheMagnifierAndTheMouse)
{
    startProgram();
    auto* utilities = plugin<VMK::ISystemUtilities>(VMK::kSystemUtilitiesPluginId);
    ASSERT_NE(utilities, nullptr);
    // Switching the magnifier on starts exactly one Magnifier process, and switching it off leaves
    // none running.
    EXPECT_TRUE(utilities->setMagnifier(true));
    EXPECT_EQ(magnifiers(), 1u);
    bool running = false;
    EXPECT_TRUE(utilities->isMagnifierRunning(&running));
    EXPECT_TRUE(running);
    EXPECT_TRUE(utilities->setMagnifier(false));
    EXPECT_EQ(magnifiers(), 0u);

    // The system mouse speed starts at 3 so the check proves a change; passing 50 to setMouseSpeed
    // ends as 10 in the system setting.
    machine().component<sim::InputSettings>().setMouseSpeed(3);
    EXPECT_TRUE(utilities->setMouseSpeed(50));
    EXPECT_EQ(machine().component<sim::InputSettings>().mouseSpeed(), 10u);
}

} // namespace
