#pragma once
// The partition's menus inside the program's product on a machine with one to three monitors:
// the brand's partition with its window and snapping engine, stand-ins for the displays plug-in
// (the screens' names), the companion-service client and the DDC/CI plug-in (which monitors
// take the application key), the program's menu texts in its string table, GDI+ started as the
// application core starts it.
#include "PartitionFixture.h"

#include "support/DdcDefaults.h"

#include <DPPlugin_TAVO.h>

#include <sim/PopupMenus.h>

#include <map>
#include <memory>
#include <string>

namespace test {

// Answers VCP 0xC6 for the displays a test names; any other query fails.
class AppKeyDdc : public VMK::PlugInBase, public DdcDefaults {
public:
    static std::map<int, int>& appKeys(); // display id -> VCP 0xC6 value
    explicit AppKeyDdc(VMK::IProduct* product) : PlugInBase(product, VMK::kDdcPluginId) {}
    void init() override { enterState(VMK::kPluginRunning); }
    bool queryVcp(int display, int code, int& type, int& maximum, int& current) override;
};

class MenuTest : public MachineTest {
protected:
    static constexpr UINT kPopupMessage = 0x9005;

    explicit MenuTest(int monitors);
    ~MenuTest() override;

    // The product with the partition on these screens; the partition switched on.
    void start(const std::vector<VMK::DisplayInfo>& screens);
    void stop();
    VMK::DPPlugin_TAVO& partition() { return *partition_; }
    PartitionDisplays& displays() { return *displays_; }
    sim::PopupMenus& menus() { return machine().component<sim::PopupMenus>(); }
    // The plug-in window's popup as the user sees it (dismissed), after message 0x9005.
    sim::ShownMenu openPopup();

private:
    ULONG_PTR gdiplus_ = 0;
    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    PartitionDisplays* displays_ = nullptr;
};

// True once the snapping engine has built its window manager, which the menus ask.
bool engineIsBuilt();

// A screen of the stand-in displays plug-in with this EDID name and serial.
VMK::DisplayInfo namedScreen(int number, const std::wstring& name, const std::wstring& serial,
                             const std::wstring& manufacturer = L"");

} // namespace test
