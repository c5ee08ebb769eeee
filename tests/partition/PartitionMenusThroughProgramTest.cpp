// The partition's menus through the program itself, started hidden on a desk with two of the
// brand's monitors (one taking the application key) and no commercial display: the tray icon's
// menu and the plug-in window's popup, with the user's choices scripted, set layouts and show
// the grids.
#include "MenuFixture.h"
#include "support/BrandDesk.h"
#include "support/MachineTest.h"
#include "support/RunningInstance.h"
#include "support/WaitUntil.h"

#include <App.h>
#include <DPMsgDispatcher.h>
#include <GridOverlays.h>
#include <IDdc.h>
#include <IDesktopPartition.h>
#include <IExecute.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <PartitionAccess.h>
#include <PartitionServices.h>
#include <ProductAssembly.h>
#include <ProductBrandDisplays.h>
#include <ProgramWindows.h>
#include <UiServices.h>
#include <WindowsMgr.h>

#include <sim/NotificationArea.h>
#include <sim/PopupMenus.h>

#include <memory>
#include <regex>

// The program starts hidden and nobody opens its dialogs here.
void VMK::ShowTintwellGui(HWND) {}
void VMK::ShowAboutDialog(HWND) {}

namespace {

using test::waitUntil;

// The brand desk with its commercial monitor and the other maker's replaced by a second
// gaming model that does not take the application key.
std::string twoBrandMonitors()
{
    std::string desk = test::brandDesk();
    const std::string second = "<monitor id=\"second\" output=\"hdmi\"><edid>" + test::brandEdidHex(0x2403, "JYT24F") +
                               "</edid><ddcci vcp-version=\"2.2\"><capabilities>(prot(monitor)type(LCD)model(JYT24F)"
                               "vcp(10 12 DC(03 0B) DF)mccs_ver(2.2))</capabilities><vcp code=\"10\" max=\"100\" "
                               "current=\"60\"/><vcp code=\"12\" max=\"100\" current=\"50\"/></ddcci></monitor>";
    desk = std::regex_replace(desk, std::regex("<!-- The brand's commercial monitor[\\s\\S]*?</monitor>"), second);
    return std::regex_replace(desk, std::regex("<!-- Another maker's monitor. -->[\\s\\S]*?</monitor>"), "");
}

class PartitionMenusThroughProgramTest : public test::MachineTest {
protected:
    // Stepped: the program's reads of the monitors at its start pass at once.
    PartitionMenusThroughProgramTest() : MachineTest(1.0, twoBrandMonitors()) { clock().setStepped(true); }

    // The program started hidden, as at sign-in, on a thread of its own.
    void startProgram()
    {
        instance_ = std::make_unique<test::RunningInstance>(L"startup_folder", &displays_, VMK::productBuilders());
        ASSERT_TRUE(instance_->waitUntilRunning());
        ASSERT_TRUE(waitUntil([] { return VMK::partitionInterface() != nullptr && VMK::DPPluginWindow != nullptr; },
                              30000));
        ASSERT_TRUE(waitUntil([] { return test::engineIsBuilt(); }));
    }
    sim::PopupMenus& menus() { return machine().component<sim::PopupMenus>(); }
    // Right-clicks the tray icon and answers the tray menu with `command` (0: dismissed).
    sim::ShownMenu openTrayMenu(uint32_t command)
    {
        const size_t before = menus().shown().size();
        if (command != 0)
            menus().chooseCommand(command);
        else
            menus().dismissNext();
        const auto hidden = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(VMK::g_hiddenWindow.load()));
        EXPECT_TRUE(machine().component<sim::NotificationArea>().click(hidden, 128, sim::Click::Right));
        EXPECT_TRUE(waitUntil([&] { return menus().shown().size() > before; }, 10000));
        const auto shown = menus().shown();
        return shown.size() > before ? shown.back() : sim::ShownMenu{};
    }

private:
    VMK::ProductBrandDisplays displays_;
    std::unique_ptr<test::RunningInstance> instance_;
};

const sim::MenuEntry* itemWithCommand(const std::vector<sim::MenuEntry>& entries, uint32_t command)
{
    for (const sim::MenuEntry& entry : entries) {
        if (entry.kind == sim::MenuEntry::Kind::Item && entry.command == command)
            return &entry;
        if (const sim::MenuEntry* found = itemWithCommand(entry.entries, command))
            return found;
    }
    return nullptr;
}

size_t submenuItems(const std::vector<sim::MenuEntry>& entries, uint32_t command)
{
    for (const sim::MenuEntry& entry : entries) {
        if (entry.kind != sim::MenuEntry::Kind::Popup)
            continue;
        if (itemWithCommand(entry.entries, command) != nullptr &&
            std::none_of(entry.entries.begin(), entry.entries.end(),
                         [](const sim::MenuEntry& inner) { return inner.kind == sim::MenuEntry::Kind::Popup; }))
            return entry.entries.size();
        if (const size_t inner = submenuItems(entry.entries, command))
            return inner;
    }
    return 0;
}

TEST_F(PartitionMenusThroughProgramTest, TheTrayMenuAndThePopupSetLayouts)
{
    startProgram();
    VMK::IDesktopPartition* partition = VMK::partitionInterface();
    ASSERT_NE(partition, nullptr);
    partition->setEnabled(true);
    partition->setLayout(1, 0);
    // The DDC/CI plug-in knows the first monitor's application key once it has enumerated.
    auto* product = dynamic_cast<VMK::IProduct*>(VMK::g_dispatcher);
    auto* ddc = product != nullptr ? dynamic_cast<VMK::IDdc*>(product->getPlugin(VMK::kDdcPluginId)) : nullptr;
    ASSERT_NE(ddc, nullptr);
    ASSERT_TRUE(waitUntil(
        [ddc] {
            int type = 0, maximum = 0, current = 0;
            return ddc->queryVcp(0x10001, 0xC6, type, maximum, current) && current == 0x83;
        },
        30000));

    // Monitor 1's "two columns" (layout 1) is 13314 + 30.
    const sim::ShownMenu first = openTrayMenu(13344);
    ASSERT_NE(itemWithCommand(first.entries, 13344), nullptr);
    EXPECT_FALSE(itemWithCommand(first.entries, 13344)->checked);
    // The first monitor takes the application key: every layout and customise; the second its
    // model's 19.
    EXPECT_EQ(submenuItems(first.entries, 13344), 21u);
    EXPECT_EQ(submenuItems(first.entries, 13374), 19u);
    ASSERT_TRUE(waitUntil([partition] { return partition->getLayout(1) == 1; }));
    ASSERT_TRUE(waitUntil([] {
        // The dispatcher has applied its two zones (the whole screen is zone 0).
        return VMK::DPMsgDispatcher::process().windows()->zones().zones(1).size() == 3;
    }));

    const sim::ShownMenu second = openTrayMenu(0);
    ASSERT_NE(itemWithCommand(second.entries, 13344), nullptr);
    EXPECT_TRUE(itemWithCommand(second.entries, 13344)->checked);

    // The plug-in window's popup, at the cursor and right-aligned; its choice sets the layout.
    POINT cursor{};
    GetCursorPos(&cursor);
    const size_t before = menus().shown().size();
    menus().chooseCommand(13343);
    PostMessageW(VMK::DPPluginWindow, 0x9005, 0, WM_RBUTTONDOWN);
    ASSERT_TRUE(waitUntil([&] { return menus().shown().size() > before; }, 10000));
    const sim::ShownMenu popup = menus().shown().back();
    EXPECT_EQ(popup.flags, static_cast<uint32_t>(TPM_RIGHTALIGN));
    EXPECT_EQ(popup.x, cursor.x);
    EXPECT_EQ(popup.y, cursor.y);
    EXPECT_EQ(popup.owner, reinterpret_cast<uintptr_t>(VMK::DPPluginWindow.load()));
    EXPECT_NE(itemWithCommand(popup.entries, 13612), nullptr);
    EXPECT_NE(itemWithCommand(popup.entries, 13614), nullptr);
    EXPECT_TRUE(waitUntil([partition] { return partition->getLayout(1) == 0; }));

    // "Identify Partition" shows the grid windows.
    menus().chooseCommand(13612);
    PostMessageW(VMK::DPPluginWindow, 0x9005, 0, WM_RBUTTONDOWN);
    EXPECT_TRUE(waitUntil([] {
        const HWND first = VMK::GridOverlays::process().gridWindowOf(1);
        const HWND second = VMK::GridOverlays::process().gridWindowOf(2);
        return first != nullptr && second != nullptr && IsWindowVisible(first) && IsWindowVisible(second);
    }));
}

} // namespace
