// The partition settings on a fresh simulated machine: the monitor keys in the product's registry
// key, the layout values, the settings files in the partition folder, and the older
// "CustomGrids" store.
#include "support/DisplayDefaults.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"

#include <DPSettings.h>
#include <FrameworkTrace.h>
#include <SettingsStorage.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <string>
#include <vector>

namespace {

using VMK::ZoneList;

// Screens numbered from 1 in list order; identities as the displays plug-in builds them.
class ScreensStandIn : public test::DisplayDefaults {
public:
    std::vector<VMK::DisplayInfo> screens;

    void add(DWORD id, const std::wstring& model, const std::wstring& serial)
    {
        VMK::DisplayInfo record;
        record.displayId = static_cast<int32_t>(id);
        record.modelId = model;
        record.serialNumber = serial;
        screens.push_back(record);
    }
    DWORD getScreenId(int index) override
    {
        return index >= 1 && index <= static_cast<int>(screens.size()) ? screens[index - 1].displayId : 0;
    }
    bool getDisplayInfo(DWORD display, VMK::DisplayInfo& record) override
    {
        for (const auto& screen : screens) {
            if (static_cast<DWORD>(screen.displayId) == display) {
                record = screen;
                return true;
            }
        }
        return false;
    }
    void getUid(const VMK::DisplayInfo& record, std::wstring& uid) override
    {
        uid = (record.modelId.empty() ? L"Plug & Play Display" : record.modelId) + L" (" +
              (record.serialNumber.empty() ? L"00000000" : record.serialNumber) + L")";
    }
};

std::wstring roamingFolder()
{
    WCHAR path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

bool writeBinary(const std::wstring& key, const std::vector<uint8_t>& value, DWORD type = REG_BINARY)
{
    HKEY created = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &created, nullptr) !=
        ERROR_SUCCESS)
        return false;
    const bool ok = RegSetValueExW(created, L"CustomGrids", 0, type, value.data(), static_cast<DWORD>(value.size())) ==
                    ERROR_SUCCESS;
    RegCloseKey(created);
    return ok;
}

std::vector<uint8_t> oneCellValue(size_t size)
{
    // count 2, reference (0, 0, 1920, 1080), cell (961, 0, 1920, 1080), padded to `size`.
    std::vector<uint8_t> bytes;
    for (int32_t field : {2, 0, 0, 1920, 1080, 961, 0, 1920, 1080})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> shift));
    bytes.resize(size, 0);
    return bytes;
}

class DPSettingsTest : public test::MachineTest {
protected:
    DPSettingsTest() : settings(&storage, &screens)
    {
        screens.add(0x10001, L"DEL40EE", L"J42MC774133I");
        screens.add(0x20001, L"", L"");
        screens.add(0x30001, L"AOC2270", L"AB\\..:/x");
        screens.add(0x40001, L"DEL40EE", L"J42MC774133I"); // the same model and serial as screen 1
    }
    std::wstring key(const std::wstring& monitorKey) { return storage.getRegistryPath() + L"\\" + monitorKey; }

    VMK::SettingsStorage storage;
    ScreensStandIn screens;
    VMK::DPSettings settings;
};

TEST_F(DPSettingsTest, MonitorKeysSpanModelAndSerialEachMadeSafe)
{
    EXPECT_EQ(settings.monitorKey(1), L"DEL40EE\\J42MC774133I");
    EXPECT_EQ(settings.monitorKey(2), L"Generic Display\\0000-0000");
    EXPECT_EQ(settings.monitorKey(3), L"AOC2270\\AB_..__x");
    EXPECT_EQ(settings.monitorKey(9), L"Default Display");
    EXPECT_EQ(settings.customGridsKeyPath(1), storage.getRegistryPath() + L"\\DEL40EE\\J42MC774133I");
    EXPECT_EQ(settings.displayIdentity(1), L"DEL40EE (J42MC774133I)");
}

TEST_F(DPSettingsTest, TheLayoutIsKeptUnderTheMonitorKeyThatTwinsShare)
{
    EXPECT_TRUE(settings.setLayout(1, 3));
    EXPECT_FALSE(settings.setLayout(1, 3));
    std::wstring stored;
    ASSERT_TRUE(storage.getStringAt(0, key(L"DEL40EE\\J42MC774133I").c_str(), L"dp_partition", stored));
    EXPECT_EQ(stored, L"3");
    EXPECT_EQ(settings.readLayout(4, 0), 3); // the twin reads the same value
    EXPECT_NE(settings.settingsFile(1), settings.settingsFile(3));
}

struct LayoutText {
    const wchar_t* text;
    int read;
};

class DPSettingsLayoutTest : public DPSettingsTest, public ::testing::WithParamInterface<LayoutText> {};

TEST_P(DPSettingsLayoutTest, OnlyAWholeDecimalIntOtherThanMinusOneIsTaken)
{
    if (GetParam().text != nullptr)
        storage.setStringAt(0, key(L"DEL40EE\\J42MC774133I").c_str(), L"dp_partition", GetParam().text);
    EXPECT_EQ(settings.readLayout(1, 7), GetParam().read);
}

INSTANTIATE_TEST_SUITE_P(Values, DPSettingsLayoutTest,
                         ::testing::Values(LayoutText{L"3", 3}, LayoutText{L"-1", 7}, LayoutText{nullptr, 7},
                                           LayoutText{L"", 7}, LayoutText{L"abc", 7}, LayoutText{L"12abc", 7},
                                           LayoutText{L"99999999999", 7}, LayoutText{L"57", 57}));

TEST_F(DPSettingsTest, TheFileLiesInThePartitionFolderAndHoldsAllFourSets)
{
    settings.setWriteThrough(true);
    settings.setCustom(1, {{0, 0, 0.5f, 1}}, 2);
    const std::wstring file = roamingFolder() + L"\\Vellmark\\Lumeric\\2.0\\DP\\dp_setting_DEL40EE (J42MC774133I).xml";
    EXPECT_EQ(settings.settingsFile(1), file);
    EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?><DPSetings><custom/><custom1/><custom2><grid left=\"0\" "
                              "top=\"0\" right=\"0.5\" bottom=\"1\"/></custom2><custom3/></DPSetings>");
    ZoneList zones;
    EXPECT_TRUE(settings.loadCustom(1, zones, 2));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 0.5f, 1}}));
    EXPECT_FALSE(settings.loadCustom(1, zones, 0));

    settings.setSubfolder(L"Tavo");
    EXPECT_EQ(settings.settingsFile(1),
              roamingFolder() + L"\\Vellmark\\Lumeric\\2.0\\DP\\Tavo\\dp_setting_DEL40EE (J42MC774133I).xml");
    EXPECT_TRUE(settings.writeFile(1));
    EXPECT_TRUE(settings.loadCustom(1, zones, 2));
}

TEST_F(DPSettingsTest, AFailedSaveIsReportedAndLeavesTheFileWhole)
{
    settings.setCustom(1, {{0, 0, 1, 1}}, 0);
    ASSERT_TRUE(settings.writeFile(1));
    const std::wstring file = settings.settingsFile(1);
    const std::string before = test::fileText(file);
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    settings.setCustom(1, {{0, 0, 0.5f, 1}}, 0);
    EXPECT_FALSE(settings.writeFile(1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_EQ(test::fileText(file), before);
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW((file.substr(0, file.rfind(L'\\')) + L"\\*").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    int files = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    EXPECT_EQ(files, 1);
}

TEST_F(DPSettingsTest, CustomGridsAreReadBelowTheMonitorKeyElseUnderTheIdentity)
{
    ZoneList zones;
    EXPECT_FALSE(settings.loadCustomGrids(1, zones));
    // The failed read made the editor's key.
    HKEY made = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder").c_str(), 0,
                            KEY_READ, &made),
              ERROR_SUCCESS);
    RegCloseKey(made);

    ASSERT_TRUE(writeBinary(key(L"DEL40EE (J42MC774133I)"), oneCellValue(36)));
    ASSERT_TRUE(settings.loadCustomGrids(1, zones));
    EXPECT_EQ(zones, (ZoneList{{0.5f, 0, 1, 1}}));

    // A value too long for the reader counts as unreadable: the older location answers.
    ASSERT_TRUE(writeBinary(key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder", oneCellValue(805)));
    EXPECT_TRUE(settings.loadCustomGrids(1, zones));
    ASSERT_TRUE(writeBinary(key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder", oneCellValue(36), REG_SZ));
    EXPECT_TRUE(settings.loadCustomGrids(1, zones));

    // The monitor's own value, once readable, wins.
    auto own = oneCellValue(36);
    own[20] = 0; // cell left 0 on the reference's edge: the zone starts at 0
    own[21] = 0;
    ASSERT_TRUE(writeBinary(key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder", own));
    ASSERT_TRUE(settings.loadCustomGrids(1, zones));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 1, 1}}));
}

} // namespace
