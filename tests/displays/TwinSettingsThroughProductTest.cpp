// Twin monitors (two AOC 2270W with one EDID) beside a DELL, with the program's own product:
// every setting kept under a display's identity stays with the monitor it was made on, across a
// restart and with the twin connected alone, while the monitors' own identities stay as they were:
// the partition's layouts and custom sets, the gamma settings files, the per-display registry
// keys (the pivot switch) and the current screen.
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/TestEdids.h"
#include "support/WaitUntil.h"

#include <ColorUtilityServices.h>
#include <DPPlugin_TAVO.h>
#include <DisplayIdentity.h>
#include <EdidDecoder.h>
#include <GammaSettingsFile.h>
#include <IDisplay.h>
#include <IPivot.h>
#include <IPlugin.h>
#include <IStorage.h>
#include <PathComponent.h>
#include <Product.h>
#include <SettingsStorage.h>

#include <gtest/gtest.h>
#include <shlobj.h>
#include <sim/Displays.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Builds the simulated machine: one adapter with three monitors, where both twins get the same
// EDID hex and differ only in id and target number (4353 and 4354), so the EDID alone cannot tell
// them apart.
std::string twinDeskDescription()
{
    // The EDID hex is fetched once and spliced into both twin monitors, so their EDIDs are byte
    // for byte equal.
    const std::string aoc = test::edidHex("055_AOC_AOC2270");
    return R"(<machine name="twin-desk"><clock uptime-ms="3600000"/>
<displays>
  <adapter name="NVIDIA GeForce RTX 3060" vendor-id="10de" device-id="2504" sources="4">
    <monitor id="dell" output="displayport" target="4352" mode="3840x2160@60">
      <edid>)" + test::edidHex("021_Dell_DEL40EE") + R"(</edid>
      <modes>3840x2160@60 1920x1080@60</modes>
    </monitor>
    <monitor id="aoc-left" output="hdmi" target="4353" mode="1920x1080@60"><edid>)" + aoc + R"(</edid>
      <modes>1920x1080@60 1024x768@60</modes>
    </monitor>
    <monitor id="aoc-right" output="hdmi" target="4354" mode="1920x1080@60"><edid>)" + aoc + R"(</edid>
      <modes>1920x1080@60 1024x768@60</modes>
    </monitor>
  </adapter>
</displays></machine>)";
}

// Display handles the test passes to the plug-ins; the expectations below tie kDellDisplay to the
// monitor with its own EDID, kLeft to the twin that keeps the plain identity and kRight to the
// twin that gets a suffixed one.
constexpr DWORD kDellDisplay = 0x10001;
constexpr DWORD kLeft = 0x10002;
constexpr DWORD kRight = 0x10003;
// The code passed to getVcp and setVcp for the brightness value the test checks.
constexpr int kBrightness = 0x10;

// Runs the whole product on the three-monitor machine with a stepped clock; each helper reads a
// setting through the plug-in that owns it.
class TwinSettingsThroughProductTest : public test::MachineTest {
protected:
    // Stepped: the product's reads of monitors without DDC/CI pass at once.
    TwinSettingsThroughProductTest() : MachineTest(1.0, twinDeskDescription()) { clock().setStepped(true); }
    // The derived destructor runs before the base fixture's, so any product still running is
    // stopped before the machine is torn down.
    ~TwinSettingsThroughProductTest() override { stopProduct(); }

    // Creates and starts a fresh product and then fetches the four plug-ins by id; every restart
    // must come through here, because the pointers belong to the product instance being replaced.
    void startProduct()
    {
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        // dynamic_cast yields null when a plug-in is missing or has another type, and the
        // assertion below turns that into a failure rather than a crash later on.
        partition_ = dynamic_cast<VMK::DPPlugin_TAVO*>(product_->getPlugin(VMK::kPartitionPluginId));
        displays_ = dynamic_cast<VMK::IDisplay*>(product_->getPlugin(VMK::kDisplaysPluginId));
        gamma_ = dynamic_cast<VMK::IGdi*>(product_->getPlugin(VMK::kGammaPluginId));
        pivot_ = dynamic_cast<VMK::IPivot*>(product_->getPlugin(VMK::kPivotPluginId));
        // An ASSERT in a void helper returns only from the helper; the test keeps going, so a
        // failure here also shows up as follow-on failures in the caller.
        ASSERT_TRUE(partition_ && displays_ && gamma_ && pivot_);
        // The gamma plug-in runs once its start job loaded every screen's setting, the twins'
        // after the DELL's.
        auto* gammaPlugin = dynamic_cast<VMK::IPlugin*>(gamma_);
        ASSERT_NE(gammaPlugin, nullptr);
        // Waits until both the partition and gamma plug-ins are running, so the checks read
        // settings that have been loaded rather than defaults.
        ASSERT_TRUE(test::waitUntil([&] {
            return partition_->getState() == VMK::kPluginRunning && gammaPlugin->getState() == VMK::kPluginRunning;
        }));
    }
    void stopProduct()
    {
        // Returns at once when no product exists, so the destructor can still call this after a
        // test that already stopped it.
        if (!product_)
            return;
        product_->stop();
        // Destroying the product leaves the plug-in pointers dangling until the next startProduct
        // refreshes them.
        product_.reset();
    }
    VMK::IStorage& storage() { return dynamic_cast<VMK::IStorage&>(*product_); }
    // Returns the identity the displays plug-in gives a display, or an empty string when
    // getDisplayInfo fails for that handle.
    std::wstring uid(DWORD display)
    {
        VMK::DisplayInfo record;
        std::wstring identity;
        if (displays_->getDisplayInfo(display, record))
            displays_->getUid(record, identity);
        return identity;
    }
    int layout(DWORD display) { return partition_->getLayout(static_cast<int>(display)); }
    // Returns the current value reported by getVcp, or -1 if the call leaves it untouched; type
    // and maximum are read and thrown away.
    int brightness(DWORD display)
    {
        int type = 0, maximum = 0, current = -1;
        gamma_->getVcp(static_cast<int>(display), kBrightness, type, maximum, current);
        return current;
    }
    // Builds the path the gamma settings for an identity are expected at: the common data folder,
    // then the escaped identity with "gdi.settings" appended directly, which is the same form the
    // test writes by hand.
    std::wstring gammaFile(const std::wstring& identity)
    {
        std::wstring folder;
        storage().getFolder(VMK::IStorage::kCommonDataFolder, folder);
        return folder + L"\\" + VMK::safePathComponent(identity) + L"gdi.settings";
    }
    // The file the partition keeps a display's custom sets in.
    std::wstring partitionFile(const std::wstring& identity)
    {
        std::wstring folder;
        storage().getFolder(VMK::IStorage::kUserDataFolder, folder);
        // Cuts the user data folder at the first product-folder component and rebuilds the
        // partition's own subpath under its parent; if that component is absent, find gives npos
        // and substr keeps the whole folder.
        const std::wstring roaming = folder.substr(0, folder.find(L"\\Vellmark\\"));
        return roaming + L"\\Vellmark\\Lumeric\\2.0\\DP\\Tavo\\dp_setting_" + VMK::safePathComponent(identity) +
               L".xml";
    }

    std::unique_ptr<VMK::Product> product_;
    VMK::DPPlugin_TAVO* partition_ = nullptr;
    VMK::IDisplay* displays_ = nullptr;
    VMK::IGdi* gamma_ = nullptr;
    VMK::IPivot* pivot_ = nullptr;
};

TEST_F(TwinSettingsThroughProductTest, EachTwinKeepsItsOwnSettingsAcrossARestartAndWhenConnectedAlone)
{
    // Settings an earlier version stored under the identities the monitors have always had: the
    // DELL's layout, the AOC's switched pivot and its gamma setting.
    const std::vector<unsigned char> aocEdid = test::edidBytes("055_AOC_AOC2270");
    // Decodes the twin EDID's base block and computes the plain identity from its model id and
    // serial, which is the identity both twins would share if nothing told them apart.
    const auto block = VMK::EdidDecoder::baseBlock(aocEdid.data(), aocEdid.size());
    ASSERT_TRUE(block);
    const std::wstring plain = VMK::displayUid(VMK::EdidDecoder::modelId(*block), VMK::EdidDecoder::serialNumber(*block));
    const std::wstring product = L"Software\\Vellmark\\TAVO Monovue\\";
    VMK::SettingsStorage settings;
    // These registry values are written before the product starts, so it must pick them up when it
    // loads: layout value 2 under the other monitor's identity, and the pivot switch under the
    // plain identity.
    ASSERT_TRUE(settings.setStringAt(0, (product + L"DEL40EE\\J42MC774133I").c_str(), L"dp_partition", L"2"));
    ASSERT_TRUE(settings.setStringAt(0, (product + VMK::safePathComponent(plain)).c_str(), L"PivotEnabled", L"1"));
    WCHAR common[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA | CSIDL_FLAG_CREATE, nullptr, SHGFP_TYPE_CURRENT, common),
              S_OK);
    std::wstring folder = common;
    // Creates the folder one level at a time, because CreateDirectoryW makes only the last
    // component; failures for levels that already exist are ignored.
    for (const wchar_t* level : {L"Vellmark", L"Lumeric", L"2.0", L"Tavo"}) {
        folder += std::wstring(L"\\") + level;
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    // Brightness 0.45 is stored under the plain identity, and the left twin is expected to report
    // it back through getVcp as 45.
    VMK::_GDI_Setting dimmed;
    dimmed.brightness = 0.45;
    ASSERT_TRUE(VMK::GammaSettingsFile::write(folder + L"\\" + VMK::safePathComponent(plain) + L"gdi.settings", dimmed,
                                              VMK::UserRgb{}));

    startProduct();
    // Captured once: every later phase compares the right twin's identity with this value, so it
    // must stay the same across restarts and unplugging.
    const std::wstring twin = uid(kRight);
    EXPECT_EQ(uid(kDellDisplay), L"DEL40EE (J42MC774133I)");
    EXPECT_EQ(uid(kLeft), plain) << "the twin whose device instance sorts first keeps the identity";
    // rfind starting at position 0 can match only at the start, so this checks that the right
    // twin's identity begins with the plain identity minus its last character, followed by "#".
    EXPECT_EQ(twin.rfind(plain.substr(0, plain.size() - 1) + L"#", 0), 0u) << std::string(twin.begin(), twin.end());
    EXPECT_NE(twin.find(L"UID4354)"), std::wstring::npos) << "the other one's carries its device instance";

    // What was stored before stays with the monitors it was stored for.
    EXPECT_EQ(layout(kDellDisplay), 2);
    const int leftBrightness = brightness(kLeft);
    EXPECT_EQ(leftBrightness, 45);
    // The right twin must not take on the stored 45 just because its EDID matches.
    EXPECT_NE(brightness(kRight), leftBrightness);
    EXPECT_TRUE(pivot_->isPivotEnabled(static_cast<int>(kLeft)));
    // The pivot setting written under the plain identity belongs to the left twin only; the right
    // twin has none yet.
    EXPECT_FALSE(pivot_->hasPivotSetting(static_cast<int>(kRight)));

    // The right twin's own settings, in every store.
    partition_->setLayout(static_cast<int>(kRight), 3);
    const VMK::ZoneList halves{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    ASSERT_TRUE(partition_->setCustomZones(static_cast<int>(kRight), halves));
    ASSERT_TRUE(gamma_->setVcp(static_cast<int>(kRight), kBrightness, 55));
    ASSERT_TRUE(pivot_->setPivotEnabled(static_cast<int>(kRight), false));
    // Makes the right twin current, so the restart check can see whether the current screen is
    // restored by identity.
    displays_->setCurrentScreen(kRight);
    // The gamma file appears later, so the test polls for it; the partition file must already
    // exist once setCustomZones has returned.
    ASSERT_TRUE(test::waitUntil([&] { return test::fileExists(gammaFile(twin)); }));
    EXPECT_TRUE(test::fileExists(partitionFile(twin)));

    // Checks one phase: right is the right twin's handle at that moment, and left is the left
    // twin's handle, or 0 once it is unplugged, which skips the left-side checks.
    const auto expectOwnSettings = [&](DWORD right, DWORD left, const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(uid(right), twin);
        EXPECT_EQ(layout(right), 3);
        EXPECT_EQ(brightness(right), 55);
        EXPECT_TRUE(pivot_->hasPivotSetting(static_cast<int>(right)));
        EXPECT_FALSE(pivot_->isPivotEnabled(static_cast<int>(right)));
        VMK::ZoneList zones;
        partition_->getCustomZones(static_cast<int>(right), zones);
        EXPECT_EQ(zones, halves);
        EXPECT_EQ(layout(kDellDisplay), 2);
        if (left == 0)
            return;
        EXPECT_EQ(uid(left), plain);
        EXPECT_EQ(layout(left), 0);
        EXPECT_EQ(brightness(left), 45);
        EXPECT_TRUE(pivot_->isPivotEnabled(static_cast<int>(left)));
        // zones is reused and still holds halves from the call above, so if this call left it
        // untouched, the inequality would fail.
        partition_->getCustomZones(static_cast<int>(left), zones);
        EXPECT_NE(zones, halves);
    };
    expectOwnSettings(kRight, kLeft, "before the restart");

    stopProduct();
    // A new product instance reads everything back from files and the registry, so matching values
    // show they were stored and not just kept in memory.
    startProduct();
    expectOwnSettings(kRight, kLeft, "after the restart");
    EXPECT_EQ(displays_->getCurrentScreen(), kRight);

    // The right twin connected alone.
    stopProduct();
    // Unplugs the left twin while the product is stopped; the right twin then has no twin at all,
    // yet must still be found under its suffixed identity.
    machine().component<sim::Displays>().unplug(L"aoc-left");
    startProduct();
    // The handle is looked up by identity instead of reusing kRight, because handles may change
    // once the left twin is gone.
    const DWORD alone = displays_->findByUid(twin, false);
    ASSERT_NE(alone, 0u);
    expectOwnSettings(alone, 0, "connected alone");
}

} // namespace
