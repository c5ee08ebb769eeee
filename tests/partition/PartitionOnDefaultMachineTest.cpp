// The program's own product on the default machine: the real displays plug-in and the
// companion-service client (no service window), with the brand's partition as plug-in 1.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/NoFileInPlace.h"
#include "support/WaitUntil.h"

#include <DPPlugin_TAVO.h>
#include <IStorage.h>
#include <Product.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <gtest/gtest.h>
#include <shlobj.h>
#include <sim/DebugOutput.h>
#include <sim/Displays.h>

#include <algorithm>
#include <memory>

namespace {

const VMK::ZoneList kQuarters{{0, 0, 0.5f, 0.5f}, {0, 0.5f, 0.5f, 1}, {0.5f, 0, 1, 0.5f}, {0.5f, 0.5f, 1, 1}};

class PartitionOnDefaultMachineTest : public test::MachineTest {
protected:
    // Stepped: the displays plug-in's reads of the monitors at the product's start pass at once.
    PartitionOnDefaultMachineTest() { clock().setStepped(true); }
    ~PartitionOnDefaultMachineTest() override
    {
        if (product_)
            stopProduct();
    }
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
    // The brand's settings folder, with a trailing backslash, made as the partition makes it.
    static std::wstring settingsFolder()
    {
        WCHAR roaming[MAX_PATH] = {};
        SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, roaming);
        std::wstring folder = roaming;
        for (const wchar_t* level : {L"Vellmark", L"Lumeric", L"2.0", L"DP", L"Tavo"}) {
            folder += std::wstring(L"\\") + level;
            CreateDirectoryW(folder.c_str(), nullptr);
        }
        return folder + L"\\";
    }
    // The AOC leaves the desktop, or comes back, and Windows tells the program.
    void changeDisplays(bool aocPlugged)
    {
        sim::Displays& displays = machine().component<sim::Displays>();
        if (aocPlugged)
            displays.plug(L"aoc-2270w");
        else
            displays.unplug(L"aoc-2270w");
        VMK::WmNotificationArgs change(WM_DISPLAYCHANGE, 32, MAKELPARAM(3840, 2160));
        product_->fireSystemEvent(VMK::kDisplayChanged, &change);
    }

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

TEST_F(PartitionOnDefaultMachineTest, SetsSavedAfterTheFirstSurviveAStartAndDisplayChanges)
{
    const std::wstring file = settingsFolder() + L"dp_setting_DEL40EE (J42MC774133I).xml";
    const std::string saved = "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" right=\"0.5\" "
                              "bottom=\"1\"/><grid left=\"0.5\" top=\"0\" right=\"1\" bottom=\"1\"/></custom>"
                              "<custom1><grid left=\"0\" top=\"0\" right=\"0.25\" bottom=\"1\"/></custom1>"
                              "<custom2><grid left=\"0.75\" top=\"0\" right=\"1\" bottom=\"1\"/></custom2>"
                              "<custom3/></DPSetings>";
    ASSERT_TRUE(test::writeFileText(file, saved));
    VMK::DPPlugin_TAVO* partition = startProduct();
    ASSERT_NE(partition, nullptr);
    const auto expectSaved = [&](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(test::fileText(file), saved);
        VMK::ZoneList zones;
        partition->getCustomZonesAt(1, zones, 1);
        EXPECT_EQ(zones, (VMK::ZoneList{{0, 0, 0.25f, 1}}));
        partition->getCustomZonesAt(1, zones, 2);
        EXPECT_EQ(zones, (VMK::ZoneList{{0.75f, 0, 1, 1}}));
    };
    expectSaved("after the start");
    changeDisplays(false);
    ASSERT_EQ(partition->getLayout(2), -1) << "the AOC's screen is gone";
    expectSaved("after the AOC went");
    changeDisplays(true);
    ASSERT_EQ(partition->getLayout(2), 0) << "the AOC's screen is back";
    expectSaved("after the AOC came back");

    // A set saved now is written beside the others.
    EXPECT_TRUE(partition->setCustomZonesAt(1, {{0, 0, 1, 0.5f}}, 3));
    EXPECT_NE(test::fileText(file).find("<custom1><grid left=\"0\" top=\"0\" right=\"0.25\" bottom=\"1\"/></custom1>"
                                        "<custom2><grid left=\"0.75\" top=\"0\" right=\"1\" bottom=\"1\"/></custom2>"
                                        "<custom3><grid left=\"0\" top=\"0\" right=\"1\" bottom=\"0.5\"/></custom3>"),
              std::string::npos);
}

TEST_F(PartitionOnDefaultMachineTest, AFileThatIsNoSettingsFileIsKeptAsideAtTheStart)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const std::wstring file = settingsFolder() + L"dp_setting_AOC2270 (ANWG71A000322).xml";
    const std::string damaged = "<?xml version=\"1.0\"?><DPSetings><custom1><grid left=\"0\" top=\"0\" ri";
    ASSERT_TRUE(test::writeFileText(file, damaged));
    ASSERT_NE(startProduct(), nullptr);
    EXPECT_EQ(test::fileText(file + L".bad"), damaged);
    EXPECT_NE(test::fileText(file).find("<custom><grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\"/>"),
              std::string::npos)
        << "the template's quarters take its place";
    const auto lines = machine().debugOutput().lines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::wstring& line) { return line.find(file + L".bad") != std::wstring::npos; }),
              1);
}

// A FIFO where the settings file should be: the start neither waits for a writer of it nor takes
// it for the settings; it leaves it as it is and says so.
TEST_F(PartitionOnDefaultMachineTest, AFifoInPlaceOfASettingsFileHoldsNoStart)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const std::wstring file = settingsFolder() + L"dp_setting_AOC2270 (ANWG71A000322).xml";
    test::NoFileInPlace fifo(file);
    ASSERT_TRUE(fifo.made());
    VMK::DPPlugin_TAVO* partition = startProduct();
    EXPECT_FALSE(fifo.readerWaited()) << "the start waited for a writer of the FIFO";
    EXPECT_NE(partition, nullptr);
    EXPECT_TRUE(fifo.leftAsItWas());
    const auto lines = machine().debugOutput().lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::wstring& line) {
        return line.find(file + L" cannot be read") != std::wstring::npos;
    }));
}

} // namespace
