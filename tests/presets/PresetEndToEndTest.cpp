// Presets through the program as it is built, on the default machine: an imported preset of 12
// values reaches the DELL as 12 Set VCP requests in order, a second load cancels the first, and
// the default preset is written to the user's folder and applied again at the next start.
#include "PresetPluginFixture.h"
#include "support/WaitUntil.h"

#include <IDdc.h>
#include <EmptyJob.h>
#include <IStorage.h>
#include <PresetPlugin.h>
#include <Product.h>
#include <sim/I2cBus.h>
#include <sim/ddcci/DdcCiMonitors.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// This is the display id passed to importFile, load and setDefaultPreset for the simulated
// monitor.
constexpr int kDell = 0x10001;
// This names the simulated monitor whose I2C bus log is read.
const char* const kDellMonitor = "dell-s2817q";
// This is the DDC/CI slave address; bus writes to other addresses are not counted as Set VCP
// requests.
constexpr uint8_t kDdcCiAddress = 0x37;

// Twelve values the DELL takes at once (no code it answers busy to), in an order of its own.
const std::vector<std::pair<int, int>> kTwelve = {{0x10, 11}, {0x12, 12}, {0x16, 13}, {0x18, 14},
                                                  {0x1A, 15}, {0x10, 16}, {0x12, 17}, {0x16, 18},
                                                  {0x18, 19}, {0x1A, 20}, {0x10, 21}, {0x12, 22}};

// Builds the text of an export file for one preset, with the presets root and pnp attribute that
// an import requires, and codes and values in decimal.
std::string exportFileOf(const char* name, const std::vector<std::pair<int, int>>& pairs)
{
    std::string text = "<?xml version=\"1.0\"?><presets pnp=\"DEL40EE\"><preset name=\"";
    text += name;
    text += "\">";
    for (const auto& [code, value] : pairs)
        text += "<pair><vcp value=\"" + std::to_string(code) + "\"/><value value=\"" + std::to_string(value) +
                "\"/></pair>";
    return text + "</preset></presets>";
}

class PresetEndToEndTest : public test::MachineTest {
protected:
    PresetEndToEndTest() : MachineTest(kFast) {}
    // The derived destructor runs before MachineTest's, so the product is stopped while the
    // simulated machine still exists.
    ~PresetEndToEndTest() override { stopProduct(); }

    void startProduct()
    {
        // With null arguments and no builders, the product creates its usual plug-ins.
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        presets_ = dynamic_cast<VMK::PresetPlugin*>(product_->getPlugin(VMK::kPresetPluginId));
        ASSERT_NE(presets_, nullptr);
        // Both the presets and the DDC plug-ins must be running before a load can reach the
        // monitor.
        ASSERT_TRUE(test::waitUntil([this] {
            return presets_->getState() == VMK::kPluginRunning &&
                   product_->getPlugin(VMK::kDdcPluginId)->getState() == VMK::kPluginRunning;
        }));
        // Work queued during start-up finishes before the listener is added, so only events caused
        // by the test are recorded.
        drain();
        product_->addListener(VMK::kDataEventKind, VMK::kPresetPluginId, static_cast<VMK::IDataEvent*>(&events));
    }

    void stopProduct()
    {
        if (product_)
            product_->stop();
        product_.reset();
    }

    void drain()
    {
        std::shared_ptr<VMK::WorkOperation> token;
        // Jobs run in posting order on the plug-in's thread, so once this empty job's operation
        // completes, everything posted before it has run.
        presets_->post(std::make_shared<VMK::EmptyJob>(0), &token);
        ASSERT_TRUE(token);
        token->wait(-1);
    }

    // Writes the export into the user data folder, imports it and drains. It requires exactly one
    // new published key, so the import has finished before the test goes on.
    void importPreset(const char* name, const std::vector<std::pair<int, int>>& pairs)
    {
        std::wstring folder;
        storage().getFolder(VMK::IStorage::kUserDataFolder, folder);
        const std::wstring path = folder + L"\\exported.xml";
        ASSERT_TRUE(test::writeFileText(path, exportFileOf(name, pairs)));
        const int before = static_cast<int>(events.keys().size());
        presets_->importFile(path, kDell);
        drain();
        ASSERT_EQ(events.keys().size(), static_cast<size_t>(before + 1));
    }

    VMK::IStorage& storage() { return *dynamic_cast<VMK::IStorage*>(product_.get()); }

    // The (code, value) of every Set VCP request the DELL acknowledged, in order.
    std::vector<std::pair<int, int>> setVcpRequests()
    {
        std::vector<std::pair<int, int>> requests;
        for (const sim::I2cTransaction& transaction :
             machine().component<sim::DdcCiMonitors>().bus(kDellMonitor).log()) {
            const std::vector<uint8_t>& bytes = transaction.bytes;
            // 0x51, 0x84, 0x03 (Set VCP), code, value high, value low, checksum
            if (transaction.address == kDdcCiAddress && transaction.direction == sim::I2cTransaction::Direction::Write &&
                transaction.acknowledged && bytes.size() == 7 && bytes[2] == 0x03)
                requests.emplace_back(bytes[3], (bytes[4] << 8) | bytes[5]);
        }
        return requests;
    }

    // Drops earlier traffic, such as start-up and import, so that only the writes of the step
    // under test are compared.
    void clearBus() { machine().component<sim::DdcCiMonitors>().bus(kDellMonitor).clearLog(); }

    test::PresetEvents events;
    VMK::PresetPlugin* presets_ = nullptr;

private:
    std::unique_ptr<VMK::Product> product_;
};

TEST_F(PresetEndToEndTest, AnImportedPresetReachesTheMonitorInItsOrder)
{
    startProduct();
    importPreset("Twelve", kTwelve);
    clearBus();
    std::vector<int> progress;
    // The callback runs on the publishing thread before the key is stored. It records progress at
    // each completion, which must be reported once and at 100.
    events.onEvent = [&](const std::wstring& key) {
        if (key == L"load_job_completed")
            progress.push_back(presets_->getProgress());
    };
    presets_->load(kDell, L"Twelve");
    ASSERT_TRUE(events.waitFor(L"load_job_completed"));
    EXPECT_EQ(setVcpRequests(), kTwelve);
    EXPECT_EQ(progress, std::vector<int>{100});
}

// For example, with before = 3, either 4 writes (three of Twelve, then Other) or 5 (a fourth
// Twelve write already under way, then Other) are allowed. The second load must not start until
// that write ends, and Twelve's remaining writes are dropped. Waiting for two completions covers
// both loads.
TEST_F(PresetEndToEndTest, ASecondLoadStopsTheFirstAfterTheWriteUnderWay)
{
    startProduct();
    importPreset("Twelve", kTwelve);
    importPreset("Other", {{0x12, 55}});
    clearBus();
    presets_->load(kDell, L"Twelve");
    ASSERT_TRUE(test::waitUntil([this] { return setVcpRequests().size() >= 3; }));
    const size_t before = setVcpRequests().size();
    presets_->load(kDell, L"Other");
    ASSERT_TRUE(events.waitFor(L"load_job_completed", 2));
    const std::vector<std::pair<int, int>> requests = setVcpRequests();
    ASSERT_GE(requests.size(), before + 1);
    EXPECT_LE(requests.size(), before + 2); // the write under way, then the second preset
    EXPECT_EQ(requests.back(), (std::pair<int, int>{0x12, 55}));
    // Every request before the last must match Twelve's sequence at the same position, so nothing
    // is skipped or reordered before the cancel.
    for (size_t i = 0; i + 1 < requests.size(); ++i)
        EXPECT_EQ(requests[i], kTwelve[i]);
}

// Setting the default writes the preset file named by the display's model and serial. After a
// restart, the product must send all twelve writes on its own, with no load call.
TEST_F(PresetEndToEndTest, TheDefaultPresetIsKeptInTheUsersFolderAndAppliedAtTheNextStart)
{
    startProduct();
    importPreset("Twelve", kTwelve);
    ASSERT_TRUE(presets_->setDefaultPreset(kDell, L"Twelve"));
    drain();
    std::wstring folder;
    storage().getFolder(VMK::IStorage::kUserDataFolder, folder);
    EXPECT_NE(folder.find(L"\\Vellmark\\Lumeric\\2.0\\Tavo"), std::wstring::npos);
    const std::string file = test::fileText(folder + L"\\DEL40EEJ42MC774133I.preset");
    EXPECT_NE(file.find("<preset name=\"Twelve\"><pair><vcp value=\"16\"/><value value=\"11\"/>"), std::string::npos);
    EXPECT_NE(file.find("<default_preset value=\"Twelve\"/>"), std::string::npos);

    stopProduct();
    // Cleared after stopping, so that only the next start's writes are counted.
    clearBus();
    startProduct();
    ASSERT_TRUE(test::waitUntil([this] { return setVcpRequests().size() >= kTwelve.size(); }));
    EXPECT_EQ(setVcpRequests(), kTwelve);
}

} // namespace
