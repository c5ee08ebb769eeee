// The colour-mode settings through the program as it is built, on a desk whose only monitor is
// a brand monitor listing the fifteen controls, its application key open to colour modes: the export holds the monitor's values, an import
// puts changed settings back colour mode first, and a reset writes the reset form of the mode.
#include "PresetPluginFixture.h"
#include "support/TestEdids.h"
#include "support/WaitUntil.h"

#include <EmptyJob.h>
#include <IStorage.h>
#include <Playtone.h>
#include <PresetPlugin.h>
#include <Product.h>
#include <sim/I2cBus.h>
#include <sim/ddcci/DdcCiMonitors.h>
#include <sim/ddcci/DdcCiResponder.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The 7-bit I2C address DDC/CI uses for the monitor; only writes to it are counted.
constexpr uint8_t kDdcCiAddress = 0x37;

// Fourteen continuous codes with a maximum of 100, plus DC as a non-continuous colour mode and C6
// as a read-only application key of 0x83.
std::string colourModeDesk()
{
    std::string vcp;
    // These values reappear in the export check: 10 gives 60, 12 gives 50, 87 gives 6 and 8A gives
    // 55.
    const std::pair<const char*, int> values[] = {{"10", 60}, {"12", 50}, {"14", 5},  {"16", 90}, {"18", 80},
                                                  {"1A", 70}, {"87", 6},  {"8A", 55}, {"E0", 1},  {"E1", 2},
                                                  {"E2", 3},  {"E3", 4},  {"E4", 5},  {"E7", 1}};
    for (const auto& [code, current] : values)
        vcp += std::string("<vcp code=\"") + code + "\" max=\"100\" current=\"" + std::to_string(current) + "\"/>";
    return R"(<machine name="colour-mode-desk"><displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="1">
    <monitor id="gaming" output="displayport">
      <edid>)" + test::edidHex("021_Dell_DEL40EE") + R"(</edid>
      <ddcci vcp-version="2.2">
        <capabilities>(prot(monitor)type(LCD)model(JYT27Q)vcp(10 12 14(05 08 0B) 16 18 1A 87 8A C6 DC(00 01 0B) DF E0 E1 E2 E3 E4 E7)mccs_ver(2.2))</capabilities>
        )" + vcp + R"(<vcp code="DC" kind="non-continuous" max="0xFF" current="1"/>
        <vcp code="C6" max="0xFF" current="0x83" read-only="true"/>
      </ddcci>
    </monitor>
  </adapter>
</displays></machine>)";
}

class PlaytoneEndToEndTest : public test::MachineTest {
protected:
    PlaytoneEndToEndTest() : MachineTest(kFast, colourModeDesk()) {}
    ~PlaytoneEndToEndTest() override
    {
        // The product exists only if `SetUp` got as far as creating it.
        if (product_)
            product_->stop();
    }

    void SetUp() override
    {
        // Starting the product loads its plug-ins, and the preset plug-in is then fetched by id.
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        presets_ = dynamic_cast<VMK::PresetPlugin*>(product_->getPlugin(VMK::kPresetPluginId));
        // The colour-mode interface is reached by cross-casting the preset plug-in; a null result
        // stops the test.
        settings_ = dynamic_cast<VMK::Playtone*>(presets_);
        ASSERT_NE(settings_, nullptr);
        // Both the preset and the DDC/CI plug-ins must be running before any setting can reach the
        // monitor.
        ASSERT_TRUE(test::waitUntil([this] {
            return presets_->getState() == VMK::kPluginRunning &&
                   product_->getPlugin(VMK::kDdcPluginId)->getState() == VMK::kPluginRunning;
        }));
        drain();
    }

    void drain()
    {
        // An empty job is posted and waited for without a time limit (-1); the tests call this
        // after each action before checking its results.
        std::shared_ptr<VMK::WorkOperation> token;
        presets_->post(std::make_shared<VMK::EmptyJob>(0), &token);
        ASSERT_TRUE(token);
        token->wait(-1);
    }

    std::wstring path(const wchar_t* name)
    {
        std::wstring folder;
        // Export and import files live in the product's user data folder.
        dynamic_cast<VMK::IStorage*>(product_.get())->getFolder(VMK::IStorage::kUserDataFolder, folder);
        return folder + L"\\" + name;
    }

    sim::DdcCiResponder& monitor() { return *machine().component<sim::DdcCiMonitors>().responder("gaming"); }
    sim::I2cBus& bus() { return machine().component<sim::DdcCiMonitors>().bus("gaming"); }

    std::vector<std::pair<int, int>> setVcpRequests()
    {
        std::vector<std::pair<int, int>> requests;
        for (const sim::I2cTransaction& transaction : bus().log()) {
            const std::vector<uint8_t>& bytes = transaction.bytes;
            // Only acknowledged 7-byte writes with opcode 0x03 (Set VCP Feature) count. The value
            // is big-endian in bytes 4 and 5, so 0x01 and 0x01 give 0x101.
            if (transaction.address == kDdcCiAddress && transaction.direction == sim::I2cTransaction::Direction::Write &&
                transaction.acknowledged && bytes.size() == 7 && bytes[2] == 0x03)
                requests.emplace_back(bytes[3], (bytes[4] << 8) | bytes[5]);
        }
        return requests;
    }

    VMK::Playtone* settings_ = nullptr;

private:
    std::unique_ptr<VMK::Product> product_;
    VMK::PresetPlugin* presets_ = nullptr;
};

TEST_F(PlaytoneEndToEndTest, TheExportHoldsTheMonitorsValuesAndAnImportPutsThemBack)
{
    ASSERT_TRUE(settings_->exportTo(path(L"mine.txml")));
    drain();
    const std::string saved = test::fileText(path(L"mine.txml"));
    // Keys are decimal VCP codes: 220 is 0xDC, 16 is 0x10, 135 is 0x87 and 138 is 0x8A.
    EXPECT_NE(saved.find("<PlaytoneMode key=\"220\" value=\"1\"/><Brightness key=\"16\" value=\"60\"/>"
                         "<Contrast key=\"18\" value=\"50\"/><Sharpness key=\"135\" value=\"6\"/>"
                         "<Saturation key=\"138\" value=\"55\"/>"),
              std::string::npos)
        << saved;

    // Brightness and colour mode are changed after the export, so the import has to put them back.
    monitor().userSetValue(0x10, 20);
    monitor().userSetValue(0xDC, 0x0B);
    // The log is cleared so that only the import's writes are counted.
    bus().clearLog();
    const VMK::PlaytoneImport import = settings_->readImport(path(L"mine.txml"));
    ASSERT_TRUE(import.readable);
    ASSERT_TRUE(settings_->writeImport(import));
    drain();
    const std::vector<std::pair<int, int>> requests = setVcpRequests();
    // Fifteen writes are expected, the colour mode plus fourteen controls: mode 1 first, then
    // brightness 60.
    ASSERT_EQ(requests.size(), 15u);
    EXPECT_EQ(requests[0], (std::pair<int, int>{0xDC, 1}));
    EXPECT_EQ(requests[1], (std::pair<int, int>{0x10, 60}));
    EXPECT_EQ(monitor().feature(0x10)->current, 60);
}

TEST_F(PlaytoneEndToEndTest, AResetWritesTheResetFormOfTheCurrentMode)
{
    // The reset relies on the cached colour mode, which is 1 here.
    ASSERT_TRUE(settings_->update()); // the colour mode is read into the plug-in's cache
    drain();
    bus().clearLog();
    // -1 selects the current mode, so its reset form is 0x100 | 1 = 0x101.
    ASSERT_TRUE(settings_->reset(-1));
    // The reset write arrives asynchronously, so the log is polled until it appears.
    ASSERT_TRUE(test::waitUntil([this] { return !setVcpRequests().empty(); }));
    EXPECT_EQ(setVcpRequests().front(), (std::pair<int, int>{0xDC, 0x101}));
}

} // namespace
