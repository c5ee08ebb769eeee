// The application-sync page's calls through the program's product on the brand machine with
// running programs: a program listed by Refresh and given a colour mode is served when it comes
// to the front, Add program's dialog answered by a shortcut adds its target, and a shortcut
// dragged onto the page is added when dropped inside the area the page announced.
#include "UiFixture.h"

#include "support/AppSyncMachineDescription.h"
#include "support/DdcWrites.h"
#include "support/MachineFiles.h"
#include "support/WaitUntil.h"

#include <IDisplay.h>
#include <Product.h>
#include <SystemEventId.h>
#include <dragdrop/DragDropHelper.h>

#include <sim/Desktop.h>
#include <sim/DragAndDrop.h>
#include <sim/FileDialogs.h>
#include <sim/ShellLinkFile.h>
#include <sim/Text.h>

#include <nlohmann/json.hpp>

#include <ole2.h>
#include <shlobj.h>

#include <optional>

namespace {

constexpr wchar_t kShortcut[] = L"C:\\Users\\User\\Desktop\\Racer.lnk";

class AppSyncPageThroughProductTest : public test::UiTest {
protected:
    AppSyncPageThroughProductTest() : UiTest(test::appSyncBrandMachineDescription()) {}

    void SetUp() override
    {
        OleInitialize(nullptr);
        startProduct();
        openDialog();
        // As the main dialog does: the page's jobs run on the dialog's thread.
        product().setPresenter(static_cast<VMK::IPresenter*>(&presenter()));
        sim::ShellLinkFile link;
        link.localPath = L"C:\\Games\\Racer.exe";
        ASSERT_TRUE(test::writeFileBytes(kShortcut, link.bytes()));
    }
    void TearDown() override
    {
        product().setPresenter(nullptr);
        OleUninitialize();
    }

    // The page's call, and what it queued on the dialog's thread.
    std::wstring call(const std::wstring& member, const std::wstring& arguments)
    {
        const std::wstring result = external(L"call", {member, arguments});
        pump();
        return result;
    }
    // The id of the listed application of that name; nullopt when it is not listed.
    std::optional<int> listed(const std::string& name)
    {
        const nlohmann::json config =
            nlohmann::json::parse(sim::toUtf8(external(L"getData", {L"appsync.config"})), nullptr, false);
        if (!config.is_object() || !config.contains("configs"))
            return std::nullopt;
        for (const nlohmann::json& entry : config["configs"]) {
            if (entry.value("appname", "") == name)
                return entry.value("id", 0);
        }
        return std::nullopt;
    }
    static std::string storeText()
    {
        wchar_t local[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local);
        return test::fileText(std::wstring(local) + L"\\Vellmark\\Tintwell\\Tavo1.0.0.1\\AppsyncConfig.xml");
    }
    bool stored(const std::string& text)
    {
        return test::waitUntil([&] {
            pump();
            return storeText().find(text) != std::string::npos;
        });
    }
    HWND painterWindow()
    {
        for (const sim::DesktopWindow& window : machine().component<sim::Desktop>().windows()) {
            if (window.className == L"PainterFrame")
                return reinterpret_cast<HWND>(static_cast<uintptr_t>(window.handle));
        }
        return nullptr;
    }
};

TEST_F(AppSyncPageThroughProductTest, AModeChosenOnThePageIsSetWhenTheProgramComesToTheFront)
{
    // The page shows the right-hand brand monitor, where Painter's window lies.
    auto* displays = dynamic_cast<VMK::IDisplay*>(product().getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    displays->setCurrentDisplay(test::kRightDisplay);
    const HWND painter = painterWindow();
    ASSERT_NE(painter, nullptr);
    auto& desktop = machine().component<sim::Desktop>();
    desktop.moveWindow(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(painter)), {4000, 100, 4800, 700});

    call(L"appsync.refresh", L"");
    std::optional<int> id;
    ASSERT_TRUE(test::waitUntil([&] {
        pump();
        return (id = listed("Maler")).has_value();
    })) << sim::toUtf8(external(L"getData", {L"appsync.config"}));
    call(L"appsync.set_action", std::to_wstring(*id) + L",Racing");
    EXPECT_TRUE(stored("Racing")) << storeText();

    desktop.setForeground(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(painter)));
    product().fireSystemEvent(VMK::kForegroundChanged, nullptr);
    // Racing is the brand monitor's colour mode 17.
    ASSERT_TRUE(test::waitUntil([] { return !test::vcpValuesSent("right", 0xDC).empty(); }));
    EXPECT_EQ(test::vcpValuesSent("right", 0xDC), std::vector<int>{17});
    EXPECT_TRUE(test::vcpValuesSent("left", 0xDC).empty());
}

TEST_F(AppSyncPageThroughProductTest, ChoicesMadeOnThePageOutliveARestart)
{
    call(L"appsync.refresh", L"");
    std::optional<int> id;
    ASSERT_TRUE(test::waitUntil([&] {
        pump();
        return (id = listed("Maler")).has_value();
    }));
    // The refresh's own save has been written: what follows needs saves of its own.
    ASSERT_TRUE(stored("Maler")) << storeText();
    call(L"appsync.set_action", std::to_wstring(*id) + L",Racing");
    // Each switch is turned away from what a first start gives it.
    ASSERT_EQ(external(L"setData", {L"appsync.enabled", L"0"}), L"true");
    ASSERT_EQ(external(L"setData", {L"appsync.enable_restore", L"1"}), L"true");

    // Closed at once, as a person may: what was asked for is written before the program ends.
    product().setPresenter(nullptr);
    stopProduct();
    startProduct();
    openDialog();
    product().setPresenter(static_cast<VMK::IPresenter*>(&presenter()));

    const nlohmann::json config =
        nlohmann::json::parse(sim::toUtf8(external(L"getData", {L"appsync.config"})), nullptr, false);
    ASSERT_TRUE(config.is_object() && config.contains("configs")) << config;
    std::string preset;
    for (const nlohmann::json& entry : config["configs"]) {
        if (entry.value("appname", "") == "Maler")
            preset = entry.value("preset", "");
    }
    EXPECT_EQ(preset, "Racing") << config;
    auto value = [&](const wchar_t* member) {
        const nlohmann::json answer =
            nlohmann::json::parse(sim::toUtf8(external(L"getData", {member})), nullptr, false);
        return answer.is_object() ? answer.value("value", -1) : -1;
    };
    EXPECT_EQ(value(L"appsync.enabled"), 0);
    EXPECT_EQ(value(L"appsync.enable_restore"), 1);
}

TEST_F(AppSyncPageThroughProductTest, AddProgramAnsweredByAShortcutAddsItsTarget)
{
    machine().component<sim::FileDialogs>().answerNext(kShortcut);
    call(L"appsync.browse", L"");
    EXPECT_TRUE(stored("c:\\games\\racer.exe")) << storeText();
    ASSERT_EQ(machine().component<sim::FileDialogs>().shown().size(), 1u);
}

TEST_F(AppSyncPageThroughProductTest, AShortcutDroppedInsideTheAnnouncedAreaIsAddedAndOutsideItIsNot)
{
    ShowWindow(dialog().hwnd(), SW_SHOW);
    const HWND window = VMK::GetInnermostChild(dialog().hwnd());
    call(L"this.hook_dragdrop_handler", std::to_wstring(reinterpret_cast<uintptr_t>(dialog().hwnd())));
    call(L"this.set_dragdrop_area", L"10,10,100,60");
    RECT place{};
    GetWindowRect(window, &place);
    auto dragTo = [&](int x, int y) {
        return machine().component<sim::DragAndDrop>().drag(
            {{kShortcut, L"Racer"}}, {{place.left - 30, place.top - 30}, {place.left + x, place.top + y}});
    };

    EXPECT_FALSE(dragTo(150, 80).dropped);
    pump();
    EXPECT_EQ(storeText().find("racer.exe"), std::string::npos) << storeText();

    EXPECT_TRUE(dragTo(50, 30).dropped);
    EXPECT_TRUE(stored("c:\\games\\racer.exe")) << storeText();
}

} // namespace
