#include "MenuFixture.h"

#include "support/WaitUntil.h"

#include <DPMenuBar.h>
#include <PartitionServices.h>
#include <ProductBuilders.h>

#include <objbase.h>
#include <gdiplus.h>

#include <string>

namespace test {
namespace {

// The program's menu texts (its own string table; no language library is loaded) and
// `monitors` monitors side by side.
std::string menuMachine(int monitors)
{
    std::string description = R"(<machine name="partition-menus">
  <system program="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe"/>
  <displays><adapter sources="3">)";
    // The monitors sit in one row, each 1920 wide; with three monitors they are at x = 0, 1920 and
    // 3840.
    for (int i = 0; i < monitors; ++i)
        description += "<monitor id=\"m" + std::to_string(i) + "\" mode=\"1920x1080@60\" x=\"" +
                       std::to_string(1920 * i) + "\" y=\"0\"><modes>1920x1080@60</modes></monitor>";
    description += R"(</adapter></displays>
  <disk>
    <file path="C:\Program Files (x86)\Vellmark\TAVO Monovue\Monovue.exe">
      <string id="103">Exit</string>
      <string id="126">Disable Partition</string>
      <string id="127">Enable Partition</string>
      <string id="128">Identify Partition</string>
      <string id="129">Find Windows</string>
      <string id="134">Desktop Partition</string>
    </file>
  </disk>
</machine>)";
    return description;
}

} // namespace

bool engineIsBuilt()
{
    // The title-bar button's window is made as the snapping engine's window manager is built.
    return FindWindowExW(HWND_MESSAGE, nullptr, VMK::DPMenuBar::kClassName, nullptr) != nullptr;
}

std::map<int, int>& AppKeyDdc::appKeys()
{
    // One map is shared by every AppKeyDdc instance, so tests fill it before start() and the
    // fixture's destructor clears it for the next test.
    static std::map<int, int> keys;
    return keys;
}

bool AppKeyDdc::queryVcp(int display, int code, int& type, int& maximum, int& current)
{
    const auto key = appKeys().find(display);
    // Fails for any code but 0xC6 and for displays the test left out of the map. Otherwise it
    // answers type 0, maximum 0xFFFF and the stored value as the current value.
    if (code != 0xC6 || key == appKeys().end())
        return false;
    type = 0;
    maximum = 0xFFFF;
    current = key->second;
    return true;
}

MenuTest::MenuTest(int monitors) : MachineTest(1.0, menuMachine(monitors))
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus_, &input, nullptr);
}

MenuTest::~MenuTest()
{
    stop();
    AppKeyDdc::appKeys().clear();
    Gdiplus::GdiplusShutdown(gdiplus_);
}

void MenuTest::start(const std::vector<VMK::DisplayInfo>& screens)
{
    PartitionDisplays::configured() = screens;
    PartitionDisplays::holdStart() = false;
    VMK::ProductBuilders builders;
    builders.baseDisplays = VMK::pluginBuilderOf<PartitionDisplays>();
    builders.plugins[VMK::kServicePluginId] = VMK::pluginBuilderOf<ServiceStandIn>();
    builders.plugins[VMK::kDdcPluginId] = VMK::pluginBuilderOf<AppKeyDdc>();
    builders.plugins[VMK::kPartitionPluginId] = VMK::pluginBuilderOf<VMK::DPPlugin_TAVO>();
    product_ = std::make_unique<VMK::Product>(nullptr, nullptr, std::move(builders));
    product_->start();
    // A null result from either cast fails the assertions below, and those return from start()
    // before anything dereferences the pointer.
    partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
    displays_ = dynamic_cast<PartitionDisplays*>(product_->getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(partition_, nullptr);
    ASSERT_NE(displays_, nullptr);
    // All three conditions must hold before the partition is enabled: the plug-in is running, its
    // window exists and the engine's window is present.
    ASSERT_TRUE(waitUntil([this] {
        return partition_->getState() == VMK::kPluginRunning && VMK::DPPluginWindow != nullptr && engineIsBuilt();
    }));
    partition_->setEnabled(true);
}

void MenuTest::stop()
{
    // Does nothing once product_ is null, so the destructor's call after a test's own stop() has
    // no effect.
    if (product_)
        product_->stop();
    product_.reset();
}

sim::ShownMenu MenuTest::openPopup()
{
    const size_t before = menus().shown().size();
    // The next menu is dismissed as soon as it is shown, so posting the message does not leave the
    // menu waiting on a user.
    menus().dismissNext();
    PostMessageW(VMK::DPPluginWindow, kPopupMessage, 0, WM_RBUTTONDOWN);
    EXPECT_TRUE(waitUntil([&] { return menus().shown().size() > before; }, 5000));
    const auto shown = menus().shown();
    // If no new menu appears within 5000, the failed expectation is already recorded and an empty
    // menu is returned.
    return shown.size() > before ? shown.back() : sim::ShownMenu{};
}

VMK::DisplayInfo namedScreen(int number, const std::wstring& name, const std::wstring& serial,
                             const std::wstring& manufacturer)
{
    // Each screen's id is 0x10000 times its number plus one. For example, number 2 gives id
    // 0x20001 and model "MDL00002".
    VMK::DisplayInfo record = PartitionDisplays::screen(static_cast<DWORD>(0x10000 * number + 1), L"MDL0000" + std::to_wstring(number), serial, name);
    record.manufacturer = manufacturer;
    return record;
}

} // namespace test
