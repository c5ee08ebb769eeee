#pragma once
// The shell context-menu plug-in in the program's own product (real displays and brand DDC/CI
// plug-ins over a desk of simulated monitors) with preferences the test sets, read back by the
// shell extension's stand-in.
#include "MenuReader.h"
#include "support/MachineTest.h"
#include "support/PreferenceDefaults.h"

#include <ColorUtilityServices.h>
#include <PlugInBase.h>
#include <Product.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace test {

// One monitor of the desk.
struct MenuMonitor {
    std::string id;                 // the machine's name for it
    bool brand = true;              // the brand's (PnP "KWZ") or another maker's
    std::string model;              // its EDID name
    std::string modes = "00 03 0B 0D 0E 11 12 13"; // the colour modes its capabilities list
    int mode = 13;                  // its current colour mode
    bool hdr = false;               // HDR switched on in Windows
};

std::string menuDesk(const std::vector<MenuMonitor>& monitors);

class MenuPreferences : public VMK::PlugInBase, public test::PreferenceDefaults {
public:
    explicit MenuPreferences(VMK::IProduct* product) : PlugInBase(product, VMK::kPreferencePluginId) {}
    bool getContextMenu() override { return contextMenu; }

    static inline std::atomic<bool> contextMenu{true};
};

class MenuPluginTest : public MachineTest {
protected:
    explicit MenuPluginTest(const std::vector<MenuMonitor>& monitors);
    ~MenuPluginTest() override;

    // Starts the product and waits until the DDC/CI plug-in has read every monitor.
    // With `realPreferences` the program's own preferences plug-in, else MenuPreferences.
    void startProduct(bool realPreferences = false);
    // Reads the menu until `done` holds for it (machine time); the last read.
    MenuRead readUntil(const std::function<bool(const MenuRead&)>& done, unsigned timeoutMs = 20000);
    // Publishes so far.
    size_t publishes();
    // Lets the product's worker finish what is queued.
    void settle();

    VMK::Product& product() { return *product_; }

private:
    std::unique_ptr<VMK::Product> product_;
};

} // namespace test
