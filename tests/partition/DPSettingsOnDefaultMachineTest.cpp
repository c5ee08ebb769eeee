// The partition settings through the program's displays plug-in on the default machine: each
// screen's monitor key and its settings file in the roaming application data.
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <DPSettings.h>
#include <IDisplay.h>
#include <IStorage.h>
#include <Product.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class DPSettingsOnDefaultMachineTest : public test::MachineTest {
protected:
    // Stepped: the displays plug-in's reads of the monitors at the product's start pass at once.
    DPSettingsOnDefaultMachineTest() { clock().setStepped(true); }
};

TEST_F(DPSettingsOnDefaultMachineTest, EachScreenHasItsKeyAndItsFile)
{
    VMK::Product product(nullptr, nullptr);
    product.start();
    auto* displays = dynamic_cast<VMK::IDisplay*>(product.getPlugin(VMK::kDisplaysPluginId));
    ASSERT_NE(displays, nullptr);
    ASSERT_TRUE(test::waitUntil([&] { return displays->getScreenId(2) != 0; }));
    VMK::DPSettings settings(dynamic_cast<VMK::IStorage*>(&product), displays);
    EXPECT_EQ(settings.monitorKey(1), L"DEL40EE\\J42MC774133I");
    EXPECT_EQ(settings.monitorKey(2), L"AOC2270\\ANWG71A000322");
    const std::wstring dell = settings.settingsFile(1);
    const std::wstring aoc = settings.settingsFile(2);
    EXPECT_NE(dell.find(L"\\Vellmark\\Lumeric\\2.0\\DP\\dp_setting_DEL40EE (J42MC774133I).xml"), std::wstring::npos);
    EXPECT_NE(aoc.find(L"\\Vellmark\\Lumeric\\2.0\\DP\\dp_setting_AOC2270 (ANWG71A000322).xml"), std::wstring::npos);

    settings.setCustom(1, {{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}}, 0);
    settings.setCustom(2, {{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}, 3);
    ASSERT_TRUE(settings.writeFile(1));
    ASSERT_TRUE(settings.writeFile(2));
    settings.clear();
    VMK::ZoneList zones;
    ASSERT_TRUE(settings.loadCustom(1, zones, 0));
    EXPECT_EQ(zones, (VMK::ZoneList{{0, 0, 0.25f, 1}, {0.25f, 0, 1, 1}}));
    ASSERT_TRUE(settings.loadCustom(2, zones, 3));
    EXPECT_EQ(zones, (VMK::ZoneList{{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}}));
    product.stop();
}

} // namespace
