// The partition settings on a fresh simulated machine: the monitor keys in the product's registry
// key, the layout values, the settings files in the partition folder, and the older
// "CustomGrids" store.
#include "support/DisplayDefaults.h"
#include "support/MachineFiles.h"
#include "support/MachineTest.h"
#include "support/XmlParserMemory.h"

#include <DPSettings.h>
#include <DisplayIdentity.h>
#include <FrameworkTrace.h>
#include <SettingsStorage.h>
#include <XmlFile.h>

#include <gtest/gtest.h>
#include <shlobj.h>
#include <sim/DebugOutput.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using VMK::ZoneList;

// Screens numbered from 1 in list order; identities as the displays plug-in builds them.
class ScreensStandIn : public test::DisplayDefaults {
public:
    // Screen n is element n-1, so the order of add calls fixes the numbering; tests also edit
    // entries in place, as the twin test does with element 3 for screen 4.
    std::vector<VMK::DisplayInfo> screens;

    // Appends one screen with only its id, model and serial set; every other DisplayInfo field
    // keeps its default until a test changes it.
    void add(DWORD id, const std::wstring& model, const std::wstring& serial)
    {
        VMK::DisplayInfo record;
        record.displayId = static_cast<int32_t>(id);
        record.modelId = model;
        record.serialNumber = serial;
        screens.push_back(record);
    }
    // Any number outside 1..size answers 0. With four screens added, screen 9 gives 0, and the
    // test below expects that to produce the key "Default Display".
    DWORD getScreenId(int index) override
    {
        return index >= 1 && index <= static_cast<int>(screens.size()) ? screens[index - 1].displayId : 0;
    }
    // Searches by display id and takes the first match; on a miss it returns false and leaves
    // `record` as the caller passed it.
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
    // Builds the uid with the library's own displayUidOf, so the identities seen here follow the
    // same rule the real displays plug-in uses.
    void getUid(const VMK::DisplayInfo& record, std::wstring& uid) override { uid = VMK::displayUidOf(record); }
};

// Asks the shell for the current user's roaming application-data folder; the buffer starts zeroed,
// so a failed call gives an empty string instead of garbage.
std::wstring roamingFolder()
{
    WCHAR path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Creates the key under HKEY_CURRENT_USER if needed and writes a value named "CustomGrids"; `type`
// lets a test store binary bytes under a non-binary type. Returns false if either the create or
// the set fails, and closes the key once it was opened.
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

// Each field goes out as four bytes, lowest byte first. For example, 961 (0x3C1) becomes C1 03 00
// 00 at offset 20, so the nine fields fill exactly 36 bytes.
std::vector<uint8_t> oneCellValue(size_t size)
{
    // count 2, reference (0, 0, 1920, 1080), cell (961, 0, 1920, 1080), padded to `size`.
    std::vector<uint8_t> bytes;
    for (int32_t field : {2, 0, 0, 1920, 1080, 961, 0, 1920, 1080})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(field) >> shift));
    // A size below 36 cuts the value short, as in the 30-byte case; a larger size pads it with
    // zeros, as in the 805-byte case.
    bytes.resize(size, 0);
    return bytes;
}

// Each test gets a fresh storage, four screens and a DPSettings built over both. The screens are
// added only after `settings` is constructed, so every key the tests check comes from lookups made
// later.
class DPSettingsTest : public test::MachineTest {
protected:
    DPSettingsTest() : settings(&storage, &screens)
    {
        // Screen 2 has no model or serial, screen 3's serial holds path characters, and screen 4
        // repeats screen 1's model and serial; each case is covered by a test below.
        screens.add(0x10001, L"DEL40EE", L"J42MC774133I");
        screens.add(0x20001, L"", L"");
        screens.add(0x30001, L"AOC2270", L"AB\\..:/x");
        screens.add(0x40001, L"DEL40EE", L"J42MC774133I"); // the same model and serial as screen 1
    }
    // Full registry path of a monitor's key under the product's own key, for reading and writing
    // values directly.
    std::wstring key(const std::wstring& monitorKey) { return storage.getRegistryPath() + L"\\" + monitorKey; }

    VMK::SettingsStorage storage;
    ScreensStandIn screens;
    VMK::DPSettings settings;
};

// Key form is model, backslash, serial. An empty model and serial fall back to fixed generic
// names, and a screen that does not exist falls back to a default key.
TEST_F(DPSettingsTest, MonitorKeysSpanModelAndSerialEachMadeSafe)
{
    EXPECT_EQ(settings.monitorKey(1), L"DEL40EE\\J42MC774133I");
    EXPECT_EQ(settings.monitorKey(2), L"Generic Display\\0000-0000");
    // Backslash, colon and slash each become '_' while the dots stay, so "AB\..:/x" turns into
    // "AB_..__x" and the serial cannot add a registry level.
    EXPECT_EQ(settings.monitorKey(3), L"AOC2270\\AB_..__x");
    EXPECT_EQ(settings.monitorKey(9), L"Default Display");
    // The old grid store lives directly under the monitor key, so its path is the product path
    // plus the monitor key.
    EXPECT_EQ(settings.customGridsKeyPath(1), storage.getRegistryPath() + L"\\DEL40EE\\J42MC774133I");
    // The identity form puts the serial in parentheses; it names the settings file and the old
    // registry location.
    EXPECT_EQ(settings.displayIdentity(1), L"DEL40EE (J42MC774133I)");
}

TEST_F(DPSettingsTest, ATwinKeepsItsLayoutAndFileApartUnderItsOwnKey)
{
    // Setting an instance on screen 4 is what separates it from screen 1; without it both screens
    // would share one key and one file.
    screens.screens[3].twinInstance = L"5&1a2b&0&UID4353"; // the displays plug-in told the twin apart
    EXPECT_EQ(settings.monitorKey(4), L"DEL40EE\\J42MC774133I#5&1a2b&0&UID4353");
    EXPECT_EQ(settings.displayIdentity(4), L"DEL40EE (J42MC774133I#5&1a2b&0&UID4353)");
    // The result reports a change: the first call stores 3 and returns true, the repeat finds 3
    // already stored and returns false.
    EXPECT_TRUE(settings.setLayout(1, 3));
    EXPECT_FALSE(settings.setLayout(1, 3));
    EXPECT_TRUE(settings.setLayout(4, 5));
    std::wstring stored;
    // The layout is kept as text in the "dp_partition" value of the monitor's key.
    ASSERT_TRUE(storage.getStringAt(0, key(L"DEL40EE\\J42MC774133I").c_str(), L"dp_partition", stored));
    EXPECT_EQ(stored, L"3");
    EXPECT_EQ(settings.readLayout(1, 0), 3);
    EXPECT_EQ(settings.readLayout(4, 0), 5);
    EXPECT_NE(settings.settingsFile(1), settings.settingsFile(4));
    // Screen 3 has a different model, and screen 4 an instance suffix, so each gets its own file
    // name.
    EXPECT_NE(settings.settingsFile(1), settings.settingsFile(3));
}

// `text` is what gets written to dp_partition, where null means nothing is written at all; `read`
// is what readLayout should return with 7 as the fallback.
struct LayoutText {
    const wchar_t* text;
    int read;
};

class DPSettingsLayoutTest : public DPSettingsTest, public ::testing::WithParamInterface<LayoutText> {};

TEST_P(DPSettingsLayoutTest, OnlyAWholeDecimalIntOtherThanMinusOneIsTaken)
{
    if (GetParam().text != nullptr)
        ASSERT_TRUE(storage.setStringAt(0, key(L"DEL40EE\\J42MC774133I").c_str(), L"dp_partition", GetParam().text));
    // Every case except "3" and "57" expects the fallback 7, including -1, empty text, trailing
    // letters and a number above the int range.
    EXPECT_EQ(settings.readLayout(1, 7), GetParam().read);
}

// "99999999999" is larger than 2147483647, so it must be rejected instead of being truncated or
// wrapped.
INSTANTIATE_TEST_SUITE_P(Values, DPSettingsLayoutTest,
                         ::testing::Values(LayoutText{L"3", 3}, LayoutText{L"-1", 7}, LayoutText{nullptr, 7},
                                           LayoutText{L"", 7}, LayoutText{L"abc", 7}, LayoutText{L"12abc", 7},
                                           LayoutText{L"99999999999", 7}, LayoutText{L"57", 57}));

TEST_F(DPSettingsTest, TheFileLiesInThePartitionFolderAndHoldsAllFourSets)
{
    // With write-through on, setCustom saves the file at once, so no writeFile call is needed
    // before reading the text back.
    settings.setWriteThrough(true);
    settings.setCustom(1, {{0, 0, 0.5f, 1}}, 2);
    const std::wstring file = roamingFolder() + L"\\Vellmark\\Lumeric\\2.0\\DP\\dp_setting_DEL40EE (J42MC774133I).xml";
    EXPECT_EQ(settings.settingsFile(1), file);
    // Sets 0 to 3 are stored as elements custom, custom1, custom2 and custom3. Empty sets are
    // written as empty elements, so the file always names all four.
    EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?><DPSetings><custom/><custom1/><custom2><grid left=\"0\" "
                              "top=\"0\" right=\"0.5\" bottom=\"1\"/></custom2><custom3/></DPSetings>");
    ZoneList zones;
    EXPECT_TRUE(settings.loadCustom(1, zones, 2));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 0.5f, 1}}));
    // Set 0 was written empty, so loading it fails even though the file itself exists.
    EXPECT_FALSE(settings.loadCustom(1, zones, 0));

    // The subfolder goes between DP and the file name; writing creates the file there, so the load
    // that follows finds set 2.
    settings.setSubfolder(L"Tavo");
    EXPECT_EQ(settings.settingsFile(1),
              roamingFolder() + L"\\Vellmark\\Lumeric\\2.0\\DP\\Tavo\\dp_setting_DEL40EE (J42MC774133I).xml");
    EXPECT_TRUE(settings.writeFile(1));
    EXPECT_TRUE(settings.loadCustom(1, zones, 2));
}

TEST_F(DPSettingsTest, AFailedSaveIsReportedAndLeavesTheFileWhole)
{
    settings.setCustom(1, {{0, 0, 1, 1}}, 0);
    // A first write creates the file, so the next write has a file to replace and its attributes
    // can be changed.
    ASSERT_TRUE(settings.writeFile(1));
    const std::wstring file = settings.settingsFile(1);
    const std::string before = test::fileText(file);
    // A read-only file makes the second write fail with access denied instead of partly
    // overwriting it.
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    settings.setCustom(1, {{0, 0, 0.5f, 1}}, 0);
    EXPECT_FALSE(settings.writeFile(1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // The text must still be the first write's text, and the folder count below must be one: a
    // failed save leaves no other file behind in the folder.
    EXPECT_EQ(test::fileText(file), before);
    WIN32_FIND_DATAW found;
    // The search pattern is the file's folder plus "\*"; directory entries such as "." and ".."
    // are skipped when counting.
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
    // With no value anywhere the read fails, but it still creates the CustomGridFolder subkey
    // under the monitor key, as the check below shows.
    EXPECT_FALSE(settings.loadCustomGrids(1, zones));
    // The failed read made the editor's key.
    HKEY made = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, (key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder").c_str(), 0,
                            KEY_READ, &made),
              ERROR_SUCCESS);
    RegCloseKey(made);

    // The value is placed under the identity-named key, the older location, and this is the only
    // place the reader can find it.
    ASSERT_TRUE(writeBinary(key(L"DEL40EE (J42MC774133I)"), oneCellValue(36)));
    ASSERT_TRUE(settings.loadCustomGrids(1, zones));
    // The cell spans 961..1920 of a 1920-wide reference and is read back as the right half, 0.5 to
    // 1.
    EXPECT_EQ(zones, (ZoneList{{0.5f, 0, 1, 1}}));

    // A value too long for the reader counts as unreadable: the older location answers.
    ASSERT_TRUE(writeBinary(key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder", oneCellValue(805)));
    // An 805-byte value below the monitor key is rejected, so the identity-keyed value still gives
    // a result.
    EXPECT_TRUE(settings.loadCustomGrids(1, zones));
    // A string-typed value with the same bytes is also rejected, and again the older location
    // answers.
    ASSERT_TRUE(writeBinary(key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder", oneCellValue(36), REG_SZ));
    EXPECT_TRUE(settings.loadCustomGrids(1, zones));

    // The monitor's own value, once readable, wins.
    auto own = oneCellValue(36);
    // Bytes 20 and 21 hold the low bytes of the cell's left edge, 961; zeroing them makes the left
    // edge 0.
    own[20] = 0; // cell left 0 on the reference's edge: the zone starts at 0
    own[21] = 0;
    ASSERT_TRUE(writeBinary(key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder", own));
    ASSERT_TRUE(settings.loadCustomGrids(1, zones));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 1, 1}}));
}

TEST_F(DPSettingsTest, WritingASetKeepsEverySetItNeverHeld)
{
    // The file is written by hand before any DPSettings call, so sets 1 and 2 exist only on disk.
    const std::wstring file = settings.settingsFile(1);
    const std::string halves = "<grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"1\"/>"
                               "<grid left=\"0.5\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    const std::string third = "<grid left=\"0\" top=\"0\" right=\"0.25\" bottom=\"1\"/>";
    ASSERT_TRUE(test::writeFileText(file, "<?xml version=\"1.0\"?><DPSetings><custom/><custom1>" + halves +
                                              "</custom1><custom2>" + third + "</custom2><custom3/></DPSetings>"));
    settings.setWriteThrough(true);
    // Saving set 0 through write-through must keep custom1 and custom2 exactly as the file held
    // them.
    settings.setCustom(1, {{0, 0, 1, 1}}, 0);
    const std::string whole = "<grid left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?><DPSetings><custom>" + whole + "</custom><custom1>" + halves +
                                        "</custom1><custom2>" + third + "</custom2><custom3/></DPSetings>");

    // Written through, a set joins those the file holds, which memory has since the file was read.
    settings.setCustom(1, {{0, 0, 0.5f, 0.5f}}, 2);
    ZoneList zones;
    // After the file was read, memory also holds its sets, so getCustom answers for set 1 without
    // loading again.
    ASSERT_TRUE(settings.getCustom(1, zones, 1));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
    ASSERT_TRUE(settings.getCustom(1, zones, 2));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 0.5f, 0.5f}}));
    // Set 3 is empty both in the file and in memory, so it reports false.
    EXPECT_FALSE(settings.getCustom(1, zones, 3));
    EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?><DPSetings><custom>" + whole + "</custom><custom1>" + halves +
                                        "</custom1><custom2><grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"0.5\"/>"
                                        "</custom2><custom3/></DPSetings>");

    // Forgetting the monitor empties every set, in memory and in its file.
    EXPECT_TRUE(settings.eraseMonitor(1));
    EXPECT_FALSE(settings.getCustom(1, zones, 1));
    EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?><DPSetings><custom/><custom1/><custom2/><custom3/></DPSetings>");
}

TEST_F(DPSettingsTest, AFileThatHoldsNoSettingsIsKeptAsideLoggedAndReplaced)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    std::string deep;
    // Two million "<a>" openers make about 6 MB of text that never closes and never reaches a
    // settings element.
    for (int level = 0; level < 2000000; ++level)
        deep += "<a>";
    const std::string sets = "<DPSetings><custom><grid left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></custom>"
                             "<custom1/><custom2/><custom3/></DPSetings>";
    const struct {
        const char* what;
        std::string bytes;
        // Zero means the file is just `bytes`; otherwise the file is extended to this size with
        // zeros.
        uint64_t size = 0; // made that long, with zeros after the bytes
    } cases[] = {
        {"empty", ""},
        {"garbage", "\x01\x02 not a settings file \xff"},
        {"truncated", "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" ri"},
        {"Latin-1 bytes in a file without a declared encoding",
         "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" right=\"1\" bottom=\"1\" "
         "name=\"caf\xe9\"/></custom></DPSetings>"},
        {"2,000,000 levels deep", deep},
        {"100 MB", "<DPSetings>", 100 * 1024 * 1024},
        {"only a declaration", "<?xml version=\"1.0\"?>"},
        {"another program's document", "<?xml version=\"1.0\"?><presets pnp=\"DEL40EE\"/>"},
    };
    const std::wstring file = settings.settingsFile(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no ".bad" file, so the size and text checks below see only this
        // case's file.
        DeleteFileW((file + L".bad").c_str());
        // The output is cleared so that the count below sees exactly this case's lines.
        machine().debugOutput().clear();
        ASSERT_TRUE(test::writeFileText(file, c.bytes));
        if (c.size != 0)
            ASSERT_TRUE(test::extendFile(file, c.size));
        ZoneList zones;
        // The load fails, and the unreadable file is renamed to ".bad" with its bytes unchanged:
        // its size, and its text for short cases, are checked below.
        EXPECT_FALSE(settings.loadCustom(1, zones, 0));
        EXPECT_FALSE(test::fileExists(file));
        EXPECT_EQ(test::fileSize(file + L".bad"), c.size != 0 ? c.size : c.bytes.size());
        if (c.size == 0)
            EXPECT_EQ(test::fileText(file + L".bad"), c.bytes);
        const auto lines = machine().debugOutput().lines();
        // Exactly one line names the ".bad" path; zero would mean no log, two would mean a
        // repeated log.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::wstring& line) { return line.find(file + L".bad") != std::wstring::npos; }),
                  1);
        // The defaults take its place.
        settings.setCustom(1, {{0, 0, 1, 1}}, 0);
        // With the bad file moved away, the write creates a fresh file holding only set 0, with
        // the other three empty.
        EXPECT_TRUE(settings.writeFile(1));
        EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?>" + sets);
    }

    // Text in UTF-16 with its byte-order mark is a settings file like any other.
    std::string wide = "\xff\xfe";
    for (char c : "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + sets) {
        wide += c;
        wide += '\0';
    }
    ASSERT_TRUE(test::writeFileText(file, wide));
    DeleteFileW((file + L".bad").c_str());
    ZoneList zones;
    EXPECT_TRUE(settings.loadCustom(1, zones, 0));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 1, 1}}));
    // A readable file in another encoding must not be moved aside.
    EXPECT_FALSE(test::fileExists(file + L".bad"));
}

// The text in the form named, each character of `text` (ASCII) a unit of `width` bytes.
std::string encoded(const std::string& text, const char* form)
{
    const std::string name = form;
    // "32" in the name gives 4-byte units, "16" gives 2-byte units, and anything else gives 1
    // byte, so "UTF-8" gives 1.
    const size_t width = name.find("32") != std::string::npos ? 4 : name.find("16") != std::string::npos ? 2 : 1;
    const bool bigEndian = name.find("BE") != std::string::npos;
    std::string bytes;
    if (name.find("mark") != std::string::npos) {
        // For UTF-8 the mark is EF BB BF. Otherwise it is FE FF with width-2 zeros in front: 00 00
        // FE FF for 32-bit, FE FF for 16-bit. Reversing it gives FF FE 00 00 or FF FE for
        // little-endian.
        bytes = width == 1 ? "\xef\xbb\xbf" : std::string(width - 2, '\0') + "\xfe\xff"; // U+FEFF
        if (width > 1 && !bigEndian)
            bytes.assign(bytes.rbegin(), bytes.rend());
    }
    for (const char c : text) {
        std::string unit(width, '\0');
        // The ASCII byte goes in the last byte of the unit for big-endian and in the first byte
        // for little-endian; the rest stay zero.
        unit[bigEndian ? width - 1 : 0] = c;
        bytes += unit;
    }
    return bytes;
}

TEST_F(DPSettingsTest, AFileNestedDeeperThanAnySettingsFileIsKeptAsideInEveryEncoding)
{
    // The settings, 256 levels deep with 255 unknown levels inside the root.
    const auto nested = [](int levels) {
        std::string text = "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" right=\"1\" "
                           "bottom=\"1\"/></custom><custom1/><custom2/><custom3/>";
        // levels-1 "x" elements inside the root give a depth of exactly `levels` counting the
        // root, so 256 is allowed and 257 is one too many.
        for (int level = 1; level < levels; ++level)
            text += "<x>";
        for (int level = 1; level < levels; ++level)
            text += "</x>";
        return text + "</DPSetings>";
    };
    const std::wstring file = settings.settingsFile(1);
    for (const char* form : {"UTF-8", "UTF-8 with its mark", "UTF-16LE", "UTF-16LE with its mark", "UTF-16BE",
                             "UTF-16BE with its mark", "UTF-32LE", "UTF-32LE with its mark", "UTF-32BE",
                             "UTF-32BE with its mark"}) {
        for (const int levels : {256, 257}) {
            SCOPED_TRACE(std::string(form) + ", " + std::to_string(levels) + " levels");
            DeleteFileW((file + L".bad").c_str());
            const std::string bytes = encoded(nested(levels), form);
            ASSERT_TRUE(test::writeFileText(file, bytes));
            ZoneList zones;
            // The same limit must hold whatever the encoding: 256 loads, and 257 is moved aside
            // with its bytes unchanged.
            EXPECT_EQ(settings.loadCustom(1, zones, 0), levels == 256);
            EXPECT_EQ(test::fileExists(file + L".bad"), levels == 257);
            if (levels == 256)
                EXPECT_EQ(zones, (ZoneList{{0, 0, 1, 1}}));
            else
                EXPECT_EQ(test::fileText(file + L".bad"), bytes);
        }
    }

    // Fourteen megabytes of well-formed UTF-16, a million levels deep: counted, not parsed.
    std::string deep = "<DPSetings>";
    // The text is about 7 million single-byte characters, and the UTF-16 form below doubles it to
    // about 14 MB.
    deep.reserve(7'000'000);
    for (int level = 0; level < 1'000'000; ++level)
        deep += "<a>";
    for (int level = 0; level < 1'000'000; ++level)
        deep += "</a>";
    deep += "</DPSetings>";
    ASSERT_TRUE(test::writeFileText(file, encoded(deep, "UTF-16LE with its mark")));
    ZoneList zones;
    EXPECT_FALSE(settings.loadCustom(1, zones, 0));
    EXPECT_GT(test::fileSize(file + L".bad"), 12'000'000u);
}

// Every element, attribute, text and character data the parser builds from a document.
size_t nodesOf(const pugi::xml_node& parent)
{
    size_t count = 0;
    for (const pugi::xml_node& node : parent.children())
        count += 1 + static_cast<size_t>(std::distance(node.attributes_begin(), node.attributes_end())) + nodesOf(node);
    return count;
}

TEST_F(DPSettingsTest, AFileWiderThanAnySettingsFileIsKeptAsideInEveryEncoding)
{
    // The settings (10 nodes), then nodes of every kind up to `nodes`: each piece is an element
    // with two attributes (one holding '>'), two texts around a comment, and character data.
    const auto wide = [](size_t nodes) {
        std::string text = "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" right=\"1\" "
                           "bottom=\"1\"/></custom><custom1/><custom2/><custom3/>\n";
        // The ten settings nodes come off first, then six per piece. For 200,000 that leaves
        // 199,990, which is 33,331 pieces and four "y" elements; 200,001 leaves five "y" elements.
        for (nodes -= 10; nodes >= 6; nodes -= 6)
            text += "<x a=\"1\" b='>'>t<!-- = --> u<![CDATA[c]]></x>\n";
        for (; nodes > 0; --nodes)
            text += "<y/>";
        return text + "</DPSetings>";
    };
    const std::wstring file = settings.settingsFile(1);
    for (const char* form : {"UTF-8", "UTF-16LE with its mark", "UTF-32BE"}) {
        // 200,000 nodes must load and 200,001 must be moved aside, in each of the three encodings.
        for (const size_t nodes : {size_t{200'000}, size_t{200'001}}) {
            SCOPED_TRACE(std::string(form) + ", " + std::to_string(nodes) + " nodes");
            DeleteFileW((file + L".bad").c_str());
            const std::string bytes = encoded(wide(nodes), form);
            ASSERT_TRUE(test::writeFileText(file, bytes));
            ZoneList zones;
            EXPECT_EQ(settings.loadCustom(1, zones, 0), nodes == 200'000);
            EXPECT_EQ(test::fileExists(file + L".bad"), nodes == 200'001);
            if (nodes == 200'000) {
                EXPECT_EQ(zones, (ZoneList{{0, 0, 1, 1}}));
                pugi::xml_document document;
                // Parsing the accepted file again and counting its nodes confirms the limit is
                // measured on nodes the parser actually builds.
                ASSERT_EQ(VMK::loadXmlFile(file, document), VMK::XmlFileLoad::Loaded);
                EXPECT_EQ(nodesOf(document), nodes) << "the parser built what the file holds";
            } else {
                EXPECT_EQ(test::fileText(file + L".bad"), bytes);
            }
        }
    }
}

// Sixteen megabytes of empty elements took 270 MB to parse.
TEST_F(DPSettingsTest, AWideFileOfSixteenMegabytesCostsAFewTimesItsSizeAndIsKeptAside)
{
    const std::wstring file = settings.settingsFile(1);
    const std::string bytes = test::wideXml("<DPSetings><custom>", "</custom><custom1/><custom2/><custom3/></DPSetings>",
                                            test::kLargestSettingsFile);
    ASSERT_TRUE(test::writeFileText(file, bytes));
    // The tracker is created before the load, so its peak covers the whole attempt.
    test::XmlParserMemory memory;
    ZoneList zones;
    EXPECT_FALSE(settings.loadCustom(1, zones, 0));
    // With the reader's own copy of the bytes, three times the file at most.
    EXPECT_LE(memory.peak(), 2 * bytes.size());
    // The file is still moved aside, since it is wider than the limit.
    EXPECT_FALSE(test::fileExists(file));
    EXPECT_EQ(test::fileSize(file + L".bad"), bytes.size());
}

// The parser reads a document type's internal subset whole, quotes and comments in it included,
// where a count that stops at its first '>' lost its way: the file below loaded 4.2 million nodes.
TEST_F(DPSettingsTest, AFileWithADocumentTypeIsKeptAsideUnparsedWhateverItsSubsetHides)
{
    const std::string sets = "<DPSetings><custom><grid left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></custom>"
                             "<custom1/><custom2/><custom3/>";
    // The entity value holds both '>' and "<!--", which hides where the document type really ends.
    const std::string hiding = "<!DOCTYPE r [ <!ENTITY x '> <!--'> ]>";
    std::string deep;
    for (int level = 0; level < 300; ++level)
        deep += "<a>";
    for (int level = 0; level < 300; ++level)
        deep += "</a>";
    // Counted over 16- and 32-bit text, a quote in a comment could open a string that never ends.
    const std::string quotedComment =
        "<?xml version=\"1.0\"?><!DOCTYPE DPSetings [ <!-- the grid's own --> ]>" + sets + "</DPSetings>";
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"a plain document type", "<?xml version=\"1.0\"?><!DOCTYPE DPSetings>" + sets + "</DPSetings>"},
        {"a subset hiding 300 levels", hiding + sets + deep + "</DPSetings>"},
        {"a subset hiding 16 MB of elements",
         test::wideXml(hiding + sets, "</DPSetings>", test::kLargestSettingsFile)},
        {"a quote in the subset's comment, UTF-16LE", encoded(quotedComment, "UTF-16LE")},
        {"a quote in the subset's comment, UTF-16BE", encoded(quotedComment, "UTF-16BE")},
        {"a quote in the subset's comment, UTF-32LE", encoded(quotedComment, "UTF-32LE")},
    };
    const std::wstring file = settings.settingsFile(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW((file + L".bad").c_str());
        ASSERT_TRUE(test::writeFileText(file, c.bytes));
        pugi::xml_document document;
        // The shared loader rejects each file outright, whatever the subset holds.
        EXPECT_EQ(VMK::loadXmlFile(file, document), VMK::XmlFileLoad::Malformed);
        test::XmlParserMemory memory;
        ZoneList zones;
        EXPECT_FALSE(settings.loadCustom(1, zones, 0));
        // Rejection must also stay cheap in memory: at most twice the file's size during the load.
        EXPECT_LE(memory.peak(), 2 * c.bytes.size());
        EXPECT_FALSE(test::fileExists(file));
        EXPECT_EQ(test::fileText(file + L".bad"), c.bytes);
    }
}

TEST_F(DPSettingsTest, AFileThatCannotBeReadIsNeitherKeptAsideNorSavedOver)
{
    const std::wstring file = settings.settingsFile(1);
    const std::string kept = "<?xml version=\"1.0\"?><DPSetings><custom/><custom1><grid left=\"0\" top=\"0\" "
                             "right=\"0.5\" bottom=\"1\"/></custom1><custom2/><custom3/></DPSetings>";
    ASSERT_TRUE(test::writeFileText(file, kept));
    // Share mode 0 keeps other opens out, so the library's reads and writes meet a sharing
    // violation.
    const HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ZoneList zones;
    EXPECT_FALSE(settings.loadCustom(1, zones, 1));
    settings.setCustom(1, {{0, 0, 1, 1}}, 0);
    EXPECT_FALSE(settings.writeFile(1)) << "its second set would be lost";
    CloseHandle(held);
    EXPECT_EQ(test::fileText(file), kept);
    // Being locked is not being bad: the file is neither renamed nor rewritten.
    EXPECT_FALSE(test::fileExists(file + L".bad"));
    EXPECT_TRUE(settings.writeFile(1));
    // After the handle closes, the write merges with what is on disk, so set 1 from the file
    // survives.
    EXPECT_TRUE(settings.loadCustom(1, zones, 1));
}

// The person's change waits while the file is held, kept beside it; once free, it is made on
// what the file holds then, here a file another hand replaced meanwhile.
TEST_F(DPSettingsTest, AWaitingChangeIsMadeOnTheFileAsItReadsOnceFree)
{
    const std::wstring file = settings.settingsFile(1);
    const ZoneList rows{{0, 0, 1, 0.5f}, {0, 0.5f, 1, 1}};
    const ZoneList columns{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    ASSERT_TRUE(test::writeFileText(file, "<?xml version=\"1.0\"?><DPSetings><custom/><custom1><grid left=\"0\" "
                                          "top=\"0\" right=\"1\" bottom=\"0.5\"/></custom1></DPSetings>"));
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // The save cannot open the file, so it answers Waiting with the sharing-violation code and
    // leaves the change in a ".pending" file.
    const VMK::SaveAnswer answer = settings.storeCustom(1, columns, 0);
    EXPECT_EQ(answer.outcome, VMK::SaveOutcome::Waiting);
    EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(settings.waitingAnswer().outcome, VMK::SaveOutcome::Waiting);
    EXPECT_TRUE(test::fileExists(file + L".pending"));
    // Retrying while the file is still held keeps the change waiting.
    EXPECT_TRUE(settings.saveFile(file).isWaiting());
    CloseHandle(held);

    // Another hand's file: only its third set.
    ASSERT_TRUE(test::writeFileText(file, "<?xml version=\"1.0\"?><DPSetings><custom2><grid left=\"0\" top=\"0\" "
                                          "right=\"1\" bottom=\"0.5\"/><grid left=\"0\" top=\"0.5\" right=\"1\" "
                                          "bottom=\"1\"/></custom2></DPSetings>"));
    // The retry reads the file as it is now, holding only set 2, and applies the waiting set 0 on
    // top of it.
    EXPECT_TRUE(settings.saveFile(file).isWritten());
    EXPECT_TRUE(settings.waitingAnswer().isWritten());
    EXPECT_FALSE(test::fileExists(file + L".pending"));
    // A separate reader sees only what is on disk, which confirms the merge result.
    VMK::DPSettings reader(&storage, &screens);
    ZoneList zones;
    EXPECT_TRUE(reader.loadCustom(1, zones, 0));
    EXPECT_EQ(zones, columns);
    EXPECT_FALSE(reader.loadCustom(1, zones, 1)) << "the set the other hand dropped stays dropped";
    EXPECT_TRUE(reader.loadCustom(1, zones, 2));
    EXPECT_EQ(zones, rows);
}

// A later run finds the change the previous version kept beside a file it can read: it is made
// there, and the side file goes; one that is no settings file is kept aside.
TEST_F(DPSettingsTest, AChangeThePreviousVersionKeptBesideTheFileIsMadeAtTheNextStart)
{
    const std::wstring file = settings.settingsFile(1);
    const ZoneList columns{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    ASSERT_TRUE(test::writeFileText(file + L".pending", "<?xml version=\"1.0\"?><DPSetings><custom1><grid left=\"0\" "
                                                        "top=\"0\" right=\"0.5\" bottom=\"1\"/><grid left=\"0.5\" "
                                                        "top=\"0\" right=\"1\" bottom=\"1\"/></custom1></DPSetings>"));
    // With no main file the read reports Absent, yet the pending change is applied and its side
    // file removed.
    EXPECT_EQ(settings.loadMonitor(1), VMK::StoreFileRead::Absent);
    EXPECT_FALSE(test::fileExists(file + L".pending"));
    ZoneList zones;
    EXPECT_TRUE(settings.loadCustom(1, zones, 1));
    EXPECT_EQ(zones, columns);
    EXPECT_FALSE(settings.loadCustom(1, zones, 0)) << "a set the change left alone is not made up";

    // A pending file that is not a settings document is renamed to ".pending.bad", and no main
    // file is created from it.
    ASSERT_TRUE(test::writeFileText(settings.settingsFile(2) + L".pending", "<cookie/>"));
    settings.loadMonitor(2);
    EXPECT_FALSE(test::fileExists(settings.settingsFile(2) + L".pending"));
    EXPECT_TRUE(test::fileExists(settings.settingsFile(2) + L".pending.bad"));
    EXPECT_FALSE(test::fileExists(settings.settingsFile(2)));
}

// Loaded, memory holds every set the file holds; one the file does not hold stays as memory has
// it (the first, the plug-in's choice then).
TEST_F(DPSettingsTest, ALoadTakesTheSetsTheFileHoldsAndLeavesTheOthers)
{
    const ZoneList quarter{{0, 0, 0.5f, 0.5f}};
    const ZoneList whole{{0, 0, 1, 1}};
    const std::string halves = "<grid left=\"0\" top=\"0\" right=\"0.5\" bottom=\"1\"/>"
                               "<grid left=\"0.5\" top=\"0\" right=\"1\" bottom=\"1\"/>";
    const struct {
        const char* what;
        // Text written as set 0 in the file; set 1 is always the two halves.
        std::string first; // the file's set 0
        ZoneList expected;
    } cases[] = {
        {"none in the file", "<custom/>", quarter},
        {"one in the file", "<custom><grid left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></custom>", whole},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(test::writeFileText(settings.settingsFile(1), "<?xml version=\"1.0\"?><DPSetings>" + c.first +
                                                                     "<custom1>" + halves + "</custom1></DPSetings>"));
        // Memory is filled before the load, so the test can see which sets the file replaces and
        // which it leaves.
        settings.setCustom(1, quarter, 0);
        settings.setCustom(1, quarter, 1);
        EXPECT_EQ(settings.loadMonitor(1), VMK::StoreFileRead::Read);
        ZoneList zones;
        ASSERT_TRUE(settings.getCustom(1, zones, 0));
        EXPECT_EQ(zones, c.expected);
        ASSERT_TRUE(settings.getCustom(1, zones, 1));
        EXPECT_EQ(zones, (ZoneList{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}));
        // Set 3 is in neither the file nor memory, so it stays empty.
        EXPECT_FALSE(settings.getCustom(1, zones, 3));
    }
}

// The person's changes while the monitor's file is held, then the run ends: the next run that
// reads the file makes them on it, once, the erasing included. A run between that never loads
// the monitor (it is away) leaves them beside the file.
TEST_F(DPSettingsTest, ChangesThatWaitedAtTheExitAreMadeOnceByTheNextRunThatReadsTheFile)
{
    const std::wstring file = settings.settingsFile(1);
    // The three-zone layout waits as set 2 while the erase waits ahead of it.
    const ZoneList thirds{{0, 0, 0.25f, 1}, {0.25f, 0, 0.75f, 1}, {0.75f, 0, 1, 1}};
    ASSERT_TRUE(test::writeFileText(file, "<?xml version=\"1.0\"?><DPSetings><custom><grid left=\"0\" top=\"0\" "
                                          "right=\"1\" bottom=\"1\"/></custom><custom1><grid left=\"0\" top=\"0\" "
                                          "right=\"0.5\" bottom=\"1\"/></custom1><custom2/><custom3/></DPSetings>"));
    const std::string before = test::fileText(file);
    {
        VMK::DPSettings run(&storage, &screens);
        HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        // A held file reads as Held, and changes made after that wait.
        EXPECT_EQ(run.loadMonitor(1), VMK::StoreFileRead::Held);
        EXPECT_TRUE(run.eraseMonitor(1).isWaiting());
        EXPECT_TRUE(run.storeCustom(1, thirds, 2).isWaiting());
        // atExit runs while the file is still held, so the waiting changes stay in the ".pending"
        // file.
        run.atExit();
        CloseHandle(held);
    }
    EXPECT_EQ(test::fileText(file), before);
    {
        VMK::DPSettings away(&storage, &screens);
        // This run loads only monitor 2, so monitor 1's waiting changes are neither applied nor
        // dropped.
        away.loadMonitor(2);
        away.atExit();
    }
    EXPECT_EQ(test::fileText(file), before);
    ASSERT_TRUE(test::fileExists(file + L".pending"));

    // Reading the freed file applies the erase first and then set 2, which is why sets 0 and 1 end
    // up empty.
    EXPECT_EQ(settings.loadMonitor(1), VMK::StoreFileRead::Read);
    EXPECT_EQ(test::fileText(file), "<?xml version=\"1.0\"?><DPSetings><custom/><custom1/><custom2><grid left=\"0\" "
                                    "top=\"0\" right=\"0.25\" bottom=\"1\"/><grid left=\"0.25\" top=\"0\" "
                                    "right=\"0.75\" bottom=\"1\"/><grid left=\"0.75\" top=\"0\" right=\"1\" "
                                    "bottom=\"1\"/></custom2><custom3/></DPSetings>");
    EXPECT_FALSE(test::fileExists(file + L".pending"));
    ZoneList zones;
    EXPECT_FALSE(settings.getCustom(1, zones, 0));
    EXPECT_FALSE(settings.getCustom(1, zones, 1));
    const std::string made = test::fileText(file);
    VMK::DPSettings next(&storage, &screens);
    next.loadMonitor(1);
    // The side file was deleted after it was applied, so a later load leaves the file
    // byte-for-byte as it was.
    EXPECT_EQ(test::fileText(file), made) << "made once";
}

// The displays changed while a change waits, and its monitor is gone: once its file is free the
// retry's write makes the change on the file as read, and no monitor's sets change.
TEST_F(DPSettingsTest, AChangeWhoseMonitorWentAwayIsMadeOnTheFileAsRead)
{
    const std::wstring file = settings.settingsFile(1);
    const ZoneList columns{{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}};
    ASSERT_TRUE(test::writeFileText(file, "<?xml version=\"1.0\"?><DPSetings><custom/><custom1/><custom2/><custom3>"
                                          "<grid left=\"0\" top=\"0\" right=\"1\" bottom=\"1\"/></custom3>"
                                          "</DPSetings>"));
    settings.loadMonitor(1);
    HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(settings.storeCustom(1, columns, 1).isWaiting());
    // Clearing and setting a different set 0 stands for a new screen 1; the retry below must not
    // take that memory into the file.
    settings.clear();
    settings.setCustom(1, {{0, 0, 1, 0.5f}}, 0); // another display is screen 1 now
    CloseHandle(held);
    EXPECT_TRUE(settings.saveFile(file).isWritten());
    VMK::DPSettings reader(&storage, &screens);
    ZoneList zones;
    // Set 0 stays empty on disk, since only the waiting change to set 1 is written, over the
    // file's own set 3.
    EXPECT_FALSE(reader.loadCustom(1, zones, 0));
    ASSERT_TRUE(reader.loadCustom(1, zones, 1));
    EXPECT_EQ(zones, columns);
    ASSERT_TRUE(reader.loadCustom(1, zones, 3));
    EXPECT_EQ(zones, (ZoneList{{0, 0, 1, 1}}));
    EXPECT_FALSE(test::fileExists(file + L".pending"));
    // Memory's set 1 was cleared and the retry does not refill it.
    EXPECT_FALSE(settings.getCustom(1, zones, 1));
}

TEST_F(DPSettingsTest, AnOlderLayoutValueThatIsNoLayoutIsLogged)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    // The values are written below the monitor key, the location the reader checks first.
    const std::wstring grids = key(L"DEL40EE\\J42MC774133I") + L"\\CustomGridFolder";
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
        DWORD type;
        const wchar_t* logged;
    } cases[] = {
        {"text", oneCellValue(36), REG_SZ, L"is of type 1, not binary"},
        {"too long", oneCellValue(805), REG_BINARY, L"is longer than 804 bytes"},
        {"cut short", oneCellValue(30), REG_BINARY, L"(30 bytes) describes no layout"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        machine().debugOutput().clear();
        ASSERT_TRUE(writeBinary(grids, c.bytes, c.type));
        ZoneList zones;
        EXPECT_FALSE(settings.loadCustomGrids(1, zones));
        const auto lines = machine().debugOutput().lines();
        // Exactly one logged line must name both the value's key path and the reason.
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [&](const std::wstring& line) {
                                    return line.find(grids) != std::wstring::npos &&
                                           line.find(c.logged) != std::wstring::npos;
                                }),
                  1);
    }
}

} // namespace
