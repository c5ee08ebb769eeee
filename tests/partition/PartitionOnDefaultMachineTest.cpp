// The program's own product on the default machine: the real displays plug-in and the
// companion-service client (no service window), with the brand's partition as plug-in 1.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <IStorage.h>
#include <Product.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <memory>

namespace {

const VMK::ZoneList kQuarters{{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}};

class PartitionOnDefaultMachineTest : public test::MachineTest {
protected:
    // Stepped: the displays plug-in's reads of the monitors at the product's start pass at once.
    PartitionOnDefaultMachineTest() { clock().setStepped(true); }
    // The product started, with its partition running.
    VMK::DPPlugin_TAVO* startProduct()
    {
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        auto* partition = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        if (partition != nullptr && !test::waitUntil([&] { return partition->getState() == VMK::kPluginRunning; }))
            return nullptr;
        return partition;
    }
    void stopProduct()
    {
        product_->stop();
        product_.reset();
    }
    VMK::IStorage& storage() { return dynamic_cast<VMK::IStorage&>(*product_); }

    std::unique_ptr<VMK::Product> product_;
};

TEST_F(PartitionOnDefaultMachineTest, EachMonitorStartsFromTheQuartersAndTheSwitchSurvivesARestart)
{
    VMK::DPPlugin_TAVO* partition = startProduct();
    ASSERT_NE(partition, nullptr);
    WCHAR roaming[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming);
    const std::wstring folder = std::wstring(roaming) + L"\\Vellmark\\Lumeric\\2.0\\DP\\Tavo\\";
    const std::string quartersXml = "<custom><grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\"/><grid left=\"0\" "
                                    "top=\"0.5\" right=\"0.5\" bottom=\"1\"/><grid left=\"0.5\" top=\"0\" right=\"1\" "
                                    "bottom=\"0.5\"/><grid left=\"0.5\" top=\"0.5\" right=\"1\" bottom=\"1\"/></custom>";
    for (const wchar_t* identity : {L"DEL40EE (J42MC774133I)", L"AOC2270 (ANWG71A000322)"}) {
        EXPECT_NE(test::fileText(folder + L"dp_setting_" + identity + L".xml").find(quartersXml), std::string::npos)
            << "file of " << identity;
        EXPECT_EQ(storage().getDword(VMK::IStorage::kUserScope, L"TemplateType", 0, identity), 4u);
    }
    for (int monitor : {1, 2}) {
        VMK::ZoneList zones;
        partition->getCustomZones(monitor, zones);
        EXPECT_EQ(zones, kQuarters);
        EXPECT_EQ(partition->getLayout(monitor), 0);
    }
    EXPECT_FALSE(partition->isEnabled());
    partition->setEnabled(true);
    std::wstring stored;
    EXPECT_TRUE(storage().getString(VMK::IStorage::kUserScope, L"en_dp", stored));
    EXPECT_EQ(stored, L"1");
    stopProduct();

    partition = startProduct();
    ASSERT_NE(partition, nullptr);
    EXPECT_TRUE(partition->isEnabled());
    stopProduct();
}

} // namespace
