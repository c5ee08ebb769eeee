// The main dialog's older colour profiles: their keys in the machine's user hive, the built-in
// profiles, and the profile files on the machine's disk.
#include "support/MachineTest.h"
#include "support/XmlText.h"

#include <profiles/ColorProfile.h>

#include <windows.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>
#include <sim/Registry.h>
#include <sim/Text.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// This is the root of the colour profiles below HKEY_CURRENT_USER. Each colour mode is a numbered
// subkey, and each user profile is a subkey of its mode, as the expected tree paths show.
const std::wstring kProfiles = L"Software\\Vellmark\\TAVO Monovue\\Profiles";
// The trailing backslash lets file names be appended directly. SetUp removes it before creating
// the folder.
const std::wstring kFolder = L"C:\\Users\\Public\\Documents\\";

std::wstring key(const std::wstring& below)
{
    return kProfiles + L"\\" + below;
}

// A REG_DWORD is stored little-endian. For example, -10 becomes 0xFFFFFFF6, which is stored as the
// bytes F6 FF FF FF.
std::vector<uint8_t> dwordBytes(int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    return {uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16), uint8_t(bits >> 24)};
}

std::vector<uint8_t> storedText(const std::wstring& text)
{
    // A REG_SZ value is stored as UTF-16LE with its terminating null. The appended L'\0' makes
    // comparisons include it, so "Designer" (8 units) gives 18 bytes.
    return sim::toUtf16le(text + L'\0');
}

// Every key below "Profiles" with its values, by path, as the machine keeps them.
using Values = std::map<std::wstring, std::pair<uint32_t, std::vector<uint8_t>>>;
using Tree = std::map<std::wstring, Values>;

class ColorProfileTest : public test::MachineTest {
protected:
    // The disk folder is created without the trailing backslash. Every import and export test
    // writes into it.
    void SetUp() override { ASSERT_TRUE(disk().createFolders(kFolder.substr(0, kFolder.size() - 1))); }

    sim::Registry& registry() { return machine().component<sim::Registry>(); }
    sim::Disk& disk() { return machine().component<sim::Disk>(); }

    bool exists(const std::wstring& path)
    {
        // A key counts as present only if it opens for reading. It is closed at once, and any
        // failure to open counts as absent.
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return false;
        RegCloseKey(opened);
        return true;
    }

    // How many profiles the colour mode's key holds (its subkeys), or none when it cannot be read.
    std::optional<DWORD> profileCount(const std::wstring& mode)
    {
        HKEY opened = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key(mode).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD profiles = 0;
        const LSTATUS status = RegQueryInfoKeyW(opened, nullptr, nullptr, nullptr, &profiles, nullptr, nullptr, nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
        RegCloseKey(opened);
        return status == ERROR_SUCCESS ? std::optional<DWORD>(profiles) : std::nullopt;
    }

    std::optional<sim::RegistryValue> value(const std::wstring& path, const wchar_t* name)
    {
        // The simulated registry addresses keys by hive name, so the HKCU prefix is added here and
        // not in the Win32 calls.
        return registry().value(L"HKCU\\" + path, name);
    }

    std::optional<int32_t> number(const std::wstring& path, const wchar_t* name)
    {
        const auto found = value(path, name);
        // Only a four-byte REG_DWORD is accepted. Any other shape comes back as nullopt, so a test
        // can tell a mistyped value from a stored zero.
        if (!found || found->type != REG_DWORD || found->data.size() != 4)
            return std::nullopt;
        // The top byte is widened to uint32_t before the 24-bit shift so that a byte of 0x80 or
        // more is not shifted into int's sign bit. Bytes F6 FF FF FF give -10.
        return int32_t(found->data[0] | found->data[1] << 8 | found->data[2] << 16 | uint32_t(found->data[3]) << 24);
    }

    // The eight numbers as stored, in the order ColorSpace, Mode, Brightness, Contrast, Gamma,
    // Red, Green, Blue; nullopt for a missing one.
    std::vector<std::optional<int32_t>> numbers(const std::wstring& path)
    {
        std::vector<std::optional<int32_t>> found;
        for (const wchar_t* name : {L"ColorSpace", L"Mode", L"Brightness", L"Contrast", L"Gamma", L"Red", L"Green", L"Blue"})
            found.push_back(number(path, name));
        return found;
    }

    void setRaw(const std::wstring& path, const wchar_t* name, uint32_t type, std::vector<uint8_t> data)
    {
        // Looked up once: the machine's lookup inside the registry's own change takes the two
        // locks in the opposite order to every other caller.
        sim::Registry& hive = registry();
        // The path is walked one component at a time. Each missing level is created with a new key
        // id and the current time. std::min turns npos for the last component into the path's end,
        // and start = end + 1 then ends the loop.
        ASSERT_TRUE(hive.modify([&](sim::RegistryKey& root) {
            sim::RegistryKey* at = root.child(sim::Registry::kCurrentUser);
            for (size_t start = 0; start < path.size();) {
                const size_t end = std::min(path.find(L'\\', start), path.size());
                at = &at->childOrNew(path.substr(start, end - start), hive.newKeyId(), hive.now());
                start = end + 1;
            }
            // Writing straight into the registry lets a test plant values of any type or length,
            // which the profile code itself would never write.
            at->setValue(name, type, data);
            return true;
        }));
    }

    Tree tree()
    {
        Tree found;
        // The walk stops at the first missing level. A hive without the Profiles key therefore
        // gives an empty tree, not one entry with no values.
        registry().read([&](const sim::RegistryKey& root) {
            const sim::RegistryKey* at = root.child(sim::Registry::kCurrentUser);
            for (const wchar_t* part : {L"Software", L"Vellmark", L"TAVO Monovue", L"Profiles"})
                at = at ? at->child(part) : nullptr;
            if (at)
                collect(*at, L"", found);
        });
        return found;
    }

    void writeFile(const std::wstring& path, const std::string& text)
    {
        ASSERT_TRUE(disk().writeFile(path, std::vector<uint8_t>(text.begin(), text.end())));
    }

    pugi::xml_document readXml(const std::wstring& path)
    {
        const auto bytes = disk().readFile(path);
        // A missing file is parsed as empty text, not skipped.
        return test::parsedXml(bytes ? std::string(bytes->begin(), bytes->end()) : std::string());
    }

    size_t missingProfileLines()
    {
        const auto lines = machine().debugOutput().lines();
        // This counts the exact line, including its newline, that the loader writes to the debug
        // output for each named profile it cannot find.
        return size_t(std::count(lines.begin(), lines.end(), L"Unalbe to load file\n"));
    }

private:
    static void collect(const sim::RegistryKey& at, const std::wstring& path, Tree& found)
    {
        // The Profiles key itself is filed under the empty path and each child under "\" plus its
        // name, which gives paths such as "\7\Night". The child's own name is used rather than the
        // folded map key, so case is kept as stored.
        Values& values = found[path];
        for (const sim::RegistryValue& stored : at.values)
            values[stored.name] = {stored.type, stored.data};
        for (const auto& [folded, child] : at.subkeys)
            collect(child, path + L"\\" + child.name, found);
    }
};

TEST_F(ColorProfileTest, TheFirstLoadOnAFreshHiveCreatesTheSixBuiltInProfiles)
{
    VMK::ColorProfile profile;
    // On an empty hive, the first load writes all six built-in profiles before it reads mode 3.
    ASSERT_TRUE(profile.load(3));
    EXPECT_EQ(profile.name, L"Movie");
    EXPECT_EQ(profile.colorSpace, 3);
    EXPECT_EQ(profile.mode, 3);

    struct Row {
        const wchar_t* name;
        std::vector<std::optional<int32_t>> numbers; // ColorSpace, Mode, Brightness, Contrast, Gamma, R, G, B
    };
    const std::map<std::wstring, Row> expected = {
        {L"0", {L"sRGB", {0, 0, 0, 0, 0, 0, 0, 0}}},
        {L"1", {L"Designer", {0, 1, 0, -2, 5, 0, 0, 0}}},
        {L"2", {L"Gamer", {4, 2, 0, 0, 0, 0, 0, 0}}},
        {L"3", {L"Movie", {3, 3, 0, 0, 0, 0, 0, 0}}},
        {L"4", {L"Anti-Blue", {7, 4, 0, 0, 0, 0, 0, -10}}},
        {L"5", {L"Office", {1, 5, 0, 0, 0, 0, 0, 0}}},
    };
    const Tree stored = tree();
    // Seven entries means no profile subkeys were created below any mode key.
    EXPECT_EQ(stored.size(), 7u); // "Profiles" itself and the six mode keys, nothing below them
    for (const auto& [mode, row] : expected) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(numbers(key(mode)), row.numbers);
        // The name is compared together with its null terminator, as the registry holds it.
        EXPECT_EQ(value(key(mode), L"Name")->data, storedText(row.name));
    }
}

TEST_F(ColorProfileTest, LoadingAModeWithoutBuiltInKeepsTheUsersAdjustedProfiles)
{
    VMK::ColorProfile profile;
    ASSERT_TRUE(profile.load(0));
    // The adjusted contrast is saved to the mode 0 key itself, because sRGB is that mode's
    // built-in name.
    profile.contrast = 7;
    ASSERT_TRUE(profile.save());
    // Deleting mode 3 leaves one built-in key missing, so the next load shows what it restores and
    // what it keeps.
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key(L"3").c_str()), ERROR_SUCCESS);

    profile.clear();
    // Mode 6 has no built-in profile and nothing was saved there, so load returns false. It still
    // puts back mode 3 and leaves mode 0's contrast of 7 alone.
    EXPECT_FALSE(profile.load(6)); // mode 6 has no built-in profile and nothing was saved there
    EXPECT_EQ(number(key(L"0"), L"Contrast"), 7);
    // Only the missing built-in key came back.
    EXPECT_EQ(number(key(L"3"), L"ColorSpace"), 3);
    EXPECT_FALSE(exists(key(L"6")));
}

TEST_F(ColorProfileTest, SaveChoosesTheKeyByNameAndCutsTheStoredName)
{
    const std::wstring x149(149, L'x');
    const std::wstring x147(147, L'x');
    // 147 units plus a surrogate pair makes 149 units.
    const std::wstring pairAtTheEnd = x147 + L"\U0001F600"; // 149 UTF-16 units
    struct Case {
        std::wstring name;
        int32_t mode;
        std::wstring expectedKey;
        std::wstring expectedName; // "Name" as stored
    };
    // A built-in name is saved to the mode key itself, in any mode, while every other name gets a
    // subkey. The key name keeps up to 149 units and the stored Name keeps 148. At the pair's end,
    // cutting to 148 would split the pair, so only 147 units are stored.
    const Case cases[] = {
        {L"Designer", 1, key(L"1"), L"Designer"},
        {L"Designer", 2, key(L"2"), L"Designer"}, // a built-in name is the mode's own profile in any mode
        {L"", 6, key(L"6"), L""},
        {L"designer", 3, key(L"3\\designer"), L"designer"}, // built-in names match exactly
        {L"Warm \u00e9\U0001F600", 3, key(L"3\\Warm \u00e9\U0001F600"), L"Warm \u00e9\U0001F600"},
        {x149, 2, key(L"2\\" + x149), std::wstring(148, L'x')},
        {x149 + L"yy", 2, key(L"2\\" + x149), std::wstring(148, L'x')},
        {pairAtTheEnd, 4, key(L"4\\" + pairAtTheEnd), x147}, // half a pair is never stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name.size() << " characters, mode " << c.mode);
        VMK::ColorProfile profile;
        profile.name = c.name;
        profile.mode = c.mode;
        profile.colorSpace = 2;
        profile.brightness = 60;
        profile.contrast = -4;
        profile.gamma = 3;
        profile.red = -100;
        profile.green = 1;
        profile.blue = 2147483647;
        ASSERT_TRUE(profile.save());
        // Extreme values such as -100 and INT32_MAX round-trip unchanged. The mode value stored is
        // the profile's mode, whichever key it lands in.
        EXPECT_EQ(numbers(c.expectedKey),
                  (std::vector<std::optional<int32_t>>{2, c.mode, 60, -4, 3, -100, 1, 2147483647}));
        const auto name = value(c.expectedKey, L"Name");
        ASSERT_TRUE(name);
        EXPECT_EQ(name->type, uint32_t(REG_SZ));
        EXPECT_EQ(name->data, storedText(c.expectedName));
        // 148 units plus the terminator is 298 bytes, the largest Name any case may store.
        EXPECT_LE(name->data.size(), 298u);
    }
    // No key level for a built-in name.
    EXPECT_FALSE(exists(key(L"1\\Designer")));
}

TEST_F(ColorProfileTest, ANameHoldingABackslashIsNeverSaved)
{
    VMK::ColorProfile profile;
    profile.mode = 2;
    profile.name = L"Warm\\Night";
    // A backslash would add a key level, so save refuses. It creates no part of the Profiles key
    // either.
    EXPECT_FALSE(profile.save());
    EXPECT_FALSE(exists(kProfiles));
}

TEST_F(ColorProfileTest, StoredValuesOfAnotherShapeCountAsMissing)
{
    const std::wstring y200(200, L'y');
    // Both values are stored without a null terminator, unlike storedText.
    std::vector<uint8_t> unterminated = sim::toUtf16le(L"Abc");
    std::vector<uint8_t> longUnterminated = sim::toUtf16le(y200);
    struct Case {
        const char* what;
        const wchar_t* value;
        uint32_t type;
        std::vector<uint8_t> data;
        std::wstring expectedName;
        int32_t expectedContrast;
    };
    // Name is read only from REG_SZ data. Terminated or not, it is cut to 149 units, and a
    // surrogate pair is kept whole. Contrast is read only from a four-byte REG_DWORD. Any other
    // shape leaves the field as it was before load: Designer and 42.
    const Case cases[] = {
        {"name without terminator", L"Name", REG_SZ, unterminated, L"Abc", 42},
        {"long name", L"Name", REG_SZ, storedText(y200), std::wstring(149, L'y'), 42},
        {"long name without terminator", L"Name", REG_SZ, longUnterminated, std::wstring(149, L'y'), 42},
        {"name outside the basic plane", L"Name", REG_SZ, storedText(L"A\U0001F600"), L"A\U0001F600", 42},
        {"name as a number", L"Name", REG_DWORD, dwordBytes(5), L"Designer", 42},
        {"name to expand", L"Name", REG_EXPAND_SZ, storedText(L"Other"), L"Designer", 42},
        {"name as bytes", L"Name", REG_BINARY, {'A', 0, 0, 0}, L"Designer", 42},
        {"number", L"Contrast", REG_DWORD, dwordBytes(7), L"Designer", 7},
        {"negative number", L"Contrast", REG_DWORD, dwordBytes(-10), L"Designer", -10},
        {"two bytes", L"Contrast", REG_DWORD, {7, 0}, L"Designer", 42},
        {"eight bytes", L"Contrast", REG_QWORD, {7, 0, 0, 0, 0, 0, 0, 0}, L"Designer", 42},
        {"big-endian", L"Contrast", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 7}, L"Designer", 42},
        {"text", L"Contrast", REG_SZ, storedText(L"7"), L"Designer", 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // setRaw creates key 1 with only this one value, so everything else load reads for this
        // mode is missing.
        setRaw(key(L"1"), c.value, c.type, c.data);
        VMK::ColorProfile profile;
        profile.name = L"Designer"; // reads the mode's own key
        profile.contrast = 42;
        ASSERT_TRUE(profile.load(1));
        EXPECT_EQ(profile.name, c.expectedName);
        EXPECT_EQ(profile.contrast, c.expectedContrast);
        // Deleting key 1 after each case means the next case starts from its own single planted
        // value.
        ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, key(L"1").c_str()), ERROR_SUCCESS);
    }
}

TEST_F(ColorProfileTest, UserProfilesLoadByNameAndTakeTheModesNameWhenLoadedNamed)
{
    // Saved first on a fresh hive, Warm makes the key of mode 2 as its parent; the built-in
    // profile of mode 2 still comes into it.
    VMK::ColorProfile warm;
    warm.name = L"Warm";
    warm.mode = 2;
    warm.colorSpace = 6;
    warm.brightness = 30;
    warm.contrast = 1;
    warm.gamma = 2;
    warm.red = 3;
    warm.green = 4;
    warm.blue = 5;
    ASSERT_TRUE(warm.save());

    VMK::ColorProfile profile;
    profile.name = L"Warm";
    // A name that is not built in makes load read that name's subkey below the mode key.
    ASSERT_TRUE(profile.load(2));
    EXPECT_EQ(profile.name, L"Warm");
    EXPECT_EQ(profile.colorSpace, 6);
    EXPECT_EQ(profile.brightness, 30);
    EXPECT_EQ(profile.blue, 5);

    // loadNamed gives the profile the mode's built-in name but takes its values from the named
    // profile.
    profile.loadNamed(2, L"Warm");
    EXPECT_EQ(profile.name, L"Gamer"); // the mode's own name; the values are Warm's
    EXPECT_EQ(profile.colorSpace, 6);
    EXPECT_EQ(profile.contrast, 1);
    EXPECT_EQ(profile.red, 3);
    EXPECT_EQ(missingProfileLines(), 0u);

    // A user profile that is not there is logged and leaves what was read before it.
    profile.loadNamed(2, L"Cold");
    EXPECT_EQ(profile.name, L"Gamer");
    // The colour space of 4 is Gamer's built-in value. This shows loadNamed reads the mode key
    // before the named profile and keeps that when the named profile is missing.
    EXPECT_EQ(profile.colorSpace, 4);
    EXPECT_EQ(missingProfileLines(), 1u);
    profile.name = L"Cold";
    profile.contrast = 9;
    // For a named profile that does not exist, load still returns true. It keeps the contrast of 9
    // set beforehand and logs a second missing-profile line.
    EXPECT_TRUE(profile.load(2));
    EXPECT_EQ(profile.contrast, 9);
    EXPECT_EQ(missingProfileLines(), 2u);
}

TEST_F(ColorProfileTest, ApplyingTheBuiltInProfileKeepsTheBrightness)
{
    VMK::ColorProfile profile;
    ASSERT_TRUE(profile.load(4));
    profile.blue = 20;
    profile.colorSpace = 1;
    profile.brightness = 9;
    // The built-in Anti-Blue of mode 4 is saved over its key with a changed blue, colour space and
    // brightness.
    ASSERT_TRUE(profile.save());

    profile.clear();
    ASSERT_TRUE(profile.load(4));
    ASSERT_TRUE(profile.applyBuiltIn());
    // applyBuiltIn restores every built-in number except brightness: the colour space goes back to
    // 7 and blue to -10, while brightness stays at 9.
    EXPECT_EQ(numbers(key(L"4")), (std::vector<std::optional<int32_t>>{7, 4, 9, 0, 0, 0, 0, -10}));

    profile.clear();
    profile.mode = 7;
    // Mode 7 has no built-in profile, so nothing is applied and no key for mode 7 is created.
    EXPECT_FALSE(profile.applyBuiltIn());
    EXPECT_FALSE(exists(key(L"7")));
}

TEST_F(ColorProfileTest, ImportSavesEveryListableProfileOfTheFirstRoot)
{
    const std::string long200(200, 'n');
    const std::wstring path = kFolder + L"profiles.xml";
    // Only the first root is read. A child element of any name counts as a profile, but modes 1000
    // and -5 and the backslash name are passed over. Numbers must be whole integers that fit in 32
    // bits; surrounding spaces and a plus sign are accepted, and anything else, including an empty
    // element, becomes 0. A missing mode means mode 0.
    writeFile(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                    "<tintwell>"
                    "<profile><name>Night</name><mode>7</mode><colorspace>2</colorspace><contrast>-3</contrast>"
                    "<gamma>4</gamma><red>-1</red><green>5</green><blue>6</blue></profile>"
                    "<whatever><name>Far</name><mode>1000</mode><red>1</red></whatever>"
                    "<item><name>Below</name><mode>-5</mode></item>"
                    "<profile><name>a\\b</name><mode>2</mode></profile>"
                    "<!-- a comment is no profile -->"
                    "<profile><name>Loose</name><mode> 3 </mode><contrast>1.5</contrast><gamma>0x10</gamma>"
                    "<red>12abc</red><green>99999999999</green><blue>+8</blue><colorspace></colorspace></profile>"
                    "<profile><name>NoMode</name></profile>"
                    "<profile><name>" + long200 + "</name><mode>4</mode></profile>"
                    "<profile><name>Caf\xC3\xA9 \xF0\x9F\x98\x80</name><mode>5</mode></profile>"
                    "</tintwell>"
                    "<tintwell><profile><name>Second</name><mode>1</mode></profile></tintwell>");
    // An older Night of mode 7 had a brightness; the file carries none.
    setRaw(key(L"7\\Night"), L"Brightness", REG_DWORD, dwordBytes(50));

    VMK::ColorProfile profile;
    ASSERT_TRUE(profile.importFile(path));

    // Night's key already held a brightness of 50. The import rewrites it as 0 because the file
    // carries no brightness.
    EXPECT_EQ(numbers(key(L"7\\Night")), (std::vector<std::optional<int32_t>>{2, 7, 0, -3, 4, -1, 5, 6}));
    EXPECT_EQ(value(key(L"7\\Night"), L"Name")->data, storedText(L"Night"));
    EXPECT_EQ(numbers(key(L"3\\Loose")), (std::vector<std::optional<int32_t>>{0, 3, 0, 0, 0, 0, 0, 8}));
    EXPECT_EQ(numbers(key(L"0\\NoMode")), (std::vector<std::optional<int32_t>>{0, 0, 0, 0, 0, 0, 0, 0}));
    const std::wstring cut(149, L'n');
    // The 200-character name becomes a 149-unit key with a 148-unit stored Name, the same as save
    // gives.
    EXPECT_EQ(value(key(L"4\\" + cut), L"Name")->data, storedText(std::wstring(148, L'n')));
    EXPECT_EQ(value(key(L"5\\Caf\u00e9 \U0001F600"), L"Name")->data, storedText(L"Caf\u00e9 \U0001F600"));

    // Nothing for the unlistable modes, the backslash, or the second root.
    const Tree stored = tree();
    std::vector<std::wstring> paths;
    for (const auto& [keyPath, values] : stored)
        paths.push_back(keyPath);
    // std::map orders the paths, so this list is sorted and not in file order. The mode keys
    // appear only as parents of imported profiles.
    EXPECT_EQ(paths, (std::vector<std::wstring>{L"", L"\\0", L"\\0\\NoMode", L"\\3", L"\\3\\Loose", L"\\4",
                                                L"\\4\\" + cut, L"\\5", L"\\5\\Caf\u00e9 \U0001F600", L"\\7",
                                                L"\\7\\Night"}));
}

TEST_F(ColorProfileTest, AnImportTakesTheFirstThousandProfilesAndCountsTheRest)
{
    std::string text = "<?xml version=\"1.0\"?><tintwell>";
    // All 1,003 profiles go into mode 6, and i % 50 gives each one a contrast that can be checked
    // later.
    for (int i = 0; i < 1003; ++i)
        text += "<profile><name>P" + std::to_string(i) + "</name><mode>6</mode><contrast>" + std::to_string(i % 50) +
                "</contrast></profile>";
    const std::wstring path = kFolder + L"many.xml";
    writeFile(path, text + "</tintwell>");

    VMK::ColorProfile profile;
    VMK::ColorProfile::ImportCounts counts;
    ASSERT_TRUE(profile.importFile(path, &counts));
    // The first 1,000 in file order are saved and the last three are counted as skipped. refused
    // stays 0 because the registry took every change.
    EXPECT_EQ(counts.saved, 1000u);
    EXPECT_EQ(counts.skipped, 3u);
    EXPECT_EQ(counts.refused, 0u);
    // P999, the last profile kept, has a contrast of 999 % 50 = 49.
    EXPECT_EQ(number(key(L"6\\P999"), L"Contrast"), 999 % 50);
    EXPECT_FALSE(exists(key(L"6\\P1000")));
    EXPECT_EQ(profileCount(L"6"), 1000u);
}

// The person learns that profiles were left out when the registry takes no change; a name that
// could never be listed is passed over uncounted, as always.
TEST_F(ColorProfileTest, AnImportCountsTheProfilesTheRegistryRefused)
{
    const std::wstring path = kFolder + L"two.xml";
    writeFile(path, "<?xml version=\"1.0\"?><tintwell><profile><name>Warm</name><mode>2</mode></profile>"
                    "<profile><name>A\\B</name><mode>2</mode></profile></tintwell>");
    VMK::ColorProfile profile;
    VMK::ColorProfile::ImportCounts counts;
    // The registry refuses every change only for the length of this import.
    registry().refuseChanges(true);
    const bool read = profile.importFile(path, &counts);
    registry().refuseChanges(false);
    ASSERT_TRUE(read);
    // Refused by the store, not left out for want of room.
    EXPECT_TRUE(counts.profileFile);
    EXPECT_EQ(counts.saved, 0u);
    // Warm counts as refused by the registry. A\B is passed over without being counted at all.
    EXPECT_EQ(counts.refused, 1u);
    EXPECT_EQ(counts.skipped, 0u);
    EXPECT_FALSE(exists(key(L"2\\Warm")));
}

// An export of 12,000 profiles (twelve imports of 1,000) was a file no import took anything from.
TEST_F(ColorProfileTest, AModeKeepsAThousandProfilesAndAnExportOfThemAllImportsWhole)
{
    // Each profile's contrast (i % 50) and blue (i) differ, so the round-trip check can tell the
    // profiles apart.
    const auto profilesText = [](const std::string& prefix, int count, int mode) {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += "<profile><name>" + prefix + std::to_string(i) + "</name><mode>" + std::to_string(mode) +
                    "</mode><contrast>" + std::to_string(i % 50) + "</contrast><blue>" + std::to_string(i) +
                    "</blue></profile>";
        return text;
    };
    const std::wstring path = kFolder + L"many.xml";
    VMK::ColorProfile profile;
    VMK::ColorProfile::ImportCounts counts;
    writeFile(path, "<?xml version=\"1.0\"?><tintwell>" + profilesText("P", 1000, 6) + "</tintwell>");
    ASSERT_TRUE(profile.importFile(path, &counts));
    EXPECT_EQ(counts.skipped, 0u);
    // A full mode replaces the profiles it holds and takes no new one; other modes take theirs.
    writeFile(path, "<?xml version=\"1.0\"?><tintwell>" + profilesText("Q", 3, 6) + profilesText("P", 2, 6) +
                        profilesText("R", 1, 5) + "</tintwell>");
    ASSERT_TRUE(profile.importFile(path, &counts));
    EXPECT_EQ(counts.skipped, 3u);
    EXPECT_EQ(counts.saved, 3u);
    EXPECT_FALSE(exists(key(L"6\\Q0")));
    EXPECT_TRUE(exists(key(L"5\\R0")));
    // There is room for a name that already exists or for the mode's built-in name, but not for a
    // new name in a full mode.
    EXPECT_TRUE(VMK::ColorProfile::hasRoomFor(6, L"P999"));
    EXPECT_TRUE(VMK::ColorProfile::hasRoomFor(6, L"Designer"));
    EXPECT_FALSE(VMK::ColorProfile::hasRoomFor(6, L"New"));
    profile.clear();
    profile.mode = 6;
    profile.name = L"New";
    EXPECT_FALSE(profile.save());
    EXPECT_FALSE(exists(key(L"6\\New")));
    // P7 already exists, so save replaces it even though mode 6 is full. After clear(), only red
    // is set, so P7's contrast and blue become 0.
    profile.name = L"P7";
    profile.red = 77;
    EXPECT_TRUE(profile.save());

    // The export of all 1,000 is read back whole into an empty hive.
    std::wstring names;
    for (int i = 0; i < 1000; ++i)
        names += L"P" + std::to_wstring(i) + L",";
    const std::wstring exported = kFolder + L"all.profile";
    // The names end in a comma, and the export writes all 1,000 listed profiles.
    ASSERT_TRUE(profile.exportFile(6, exported, names));
    // More names than a mode keeps would make a file that no import takes whole.
    writeFile(kFolder + L"kept.profile", "the user's own");
    // With 1,001 names, the export is refused before anything is written, so the existing file
    // keeps its contents.
    EXPECT_FALSE(profile.exportFile(6, kFolder + L"kept.profile", names + L"P0"));
    const auto kept = disk().readFile(kFolder + L"kept.profile");
    EXPECT_EQ(kept ? std::string(kept->begin(), kept->end()) : std::string(), "the user's own");
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, kProfiles.c_str()), ERROR_SUCCESS);
    ASSERT_TRUE(profile.importFile(exported, &counts));
    EXPECT_EQ(counts.skipped, 0u);
    EXPECT_EQ(counts.saved, 1000u);
    for (const int i : {0, 7, 500, 999}) {
        SCOPED_TRACE(i);
        const std::wstring name = L"6\\P" + std::to_wstring(i);
        // P7 was saved again with its red alone.
        EXPECT_EQ(number(key(name), L"Contrast"), i == 7 ? 0 : i % 50);
        EXPECT_EQ(number(key(name), L"Blue"), i == 7 ? 0 : i);
        EXPECT_EQ(number(key(name), L"Red"), i == 7 ? 77 : 0);
    }
    EXPECT_EQ(profileCount(L"6"), 1000u);
}

TEST_F(ColorProfileTest, AFileThatCannotBeReadImportsNothing)
{
    struct Case {
        const char* what;
        std::optional<std::string> text; // nullopt: no such file
    };
    const Case cases[] = {
        {"missing", std::nullopt},
        {"not XML", std::string("sRGB,0,0,0")},
        {"cut off", std::string("<?xml version=\"1.0\"?><tintwell><profile><name>A</name><mode>1</mo")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring path = kFolder + L"broken.xml";
        // Any file left by the previous case is removed first, so the "missing" case really has no
        // file.
        DeleteFileW(path.c_str());
        if (c.text)
            writeFile(path, *c.text);
        VMK::ColorProfile profile;
        EXPECT_FALSE(profile.importFile(path));
        // A file that fails to read leaves no Profiles key at all, not even the built-in profiles.
        EXPECT_FALSE(exists(kProfiles));
    }
    VMK::ColorProfile profile;
    EXPECT_FALSE(profile.importFile(L"C:\\Windows")); // a folder
    EXPECT_FALSE(exists(kProfiles));
}

TEST_F(ColorProfileTest, ExportWritesTheListedProfilesInTheirOrder)
{
    // A and B share every value except contrast, so the export's order and contents can be checked
    // in one comparison.
    for (const auto& [name, contrast] : {std::pair{L"A", 11}, std::pair{L"B", -12}}) {
        VMK::ColorProfile profile;
        profile.name = name;
        profile.mode = 2;
        profile.colorSpace = 5;
        profile.brightness = 70;
        profile.contrast = contrast;
        profile.gamma = 3;
        profile.red = -7;
        profile.green = 8;
        profile.blue = 9;
        ASSERT_TRUE(profile.save());
    }
    const std::wstring path = kFolder + L"export.xml";
    writeFile(path, "an older file");
    VMK::ColorProfile profile;
    // The empty entry between the two commas, and the one after the last comma, are passed over,
    // so only A and B are exported.
    ASSERT_TRUE(profile.exportFile(2, path, L"A,,B,"));

    const auto bytes = disk().readFile(path);
    ASSERT_TRUE(bytes);
    const std::string text(bytes->begin(), bytes->end());
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\"", 0), 0u);
    // There are no newlines before elements, so the whole document is one unindented run.
    EXPECT_EQ(text.find("\n<"), std::string::npos); // no indentation
    // The brightness of 70 appears nowhere in the file.
    EXPECT_EQ(text.find("70"), std::string::npos);  // brightness is not exchanged
    const pugi::xml_document document = test::parsedXml(text);
    std::vector<std::string> profiles;
    // Each element is flattened to its name followed by child=value pairs. The comparison then
    // fixes both the element order and the order of the children.
    for (const pugi::xml_node& element : document.child("tintwell").children()) {
        std::string line = element.name();
        for (const pugi::xml_node& child : element.children())
            line += std::string(" ") + child.name() + "=" + child.child_value();
        profiles.push_back(line);
    }
    EXPECT_EQ(profiles, (std::vector<std::string>{
                            "profile name=A mode=2 colorspace=5 contrast=11 gamma=3 red=-7 green=8 blue=9",
                            "profile name=B mode=2 colorspace=5 contrast=-12 gamma=3 red=-7 green=8 blue=9",
                        }));
}

TEST_F(ColorProfileTest, ExportThenImportIntoAnEmptyHiveGivesTheSameProfiles)
{
    VMK::ColorProfile profile;
    // load(0) writes the six built-in profiles, modes 0 to 5. The built-in sRGB then gets a
    // contrast of 7 and a brightness of 40 before the export.
    ASSERT_TRUE(profile.load(0)); // the built-in profiles
    profile.contrast = 7;
    profile.brightness = 40;
    ASSERT_TRUE(profile.save());
    for (const auto& [name, mode] : {std::pair{L"Warm \U0001F600", 1}, std::pair{L"Night", 7}, std::pair{L"Cold", 7}}) {
        profile.clear();
        profile.name = name;
        profile.mode = mode;
        profile.colorSpace = mode + 1;
        profile.contrast = -mode;
        profile.gamma = 2;
        profile.red = -3;
        profile.green = 4;
        // The blue value is the name's first UTF-16 unit, so each user profile carries a different
        // number.
        profile.blue = int32_t(name[0]);
        ASSERT_TRUE(profile.save());
    }
    // Each mode's list starts with its built-in name where it has one. Mode 6 is left out because
    // no key exists for it.
    const std::map<int32_t, std::wstring> listed = {
        {0, L"sRGB"}, {1, L"Designer,Warm \U0001F600"}, {2, L"Gamer"}, {3, L"Movie"},
        {4, L"Anti-Blue"}, {5, L"Office"}, {7, L"Night,Cold"},
    };
    for (const auto& [mode, names] : listed)
        ASSERT_TRUE(profile.exportFile(mode, kFolder + L"mode" + std::to_wstring(mode) + L".xml", names));

    // Brightness is not exported, so it is removed from both trees before they are compared.
    auto withoutBrightness = [](Tree stored) {
        for (auto& [path, values] : stored)
            values.erase(L"Brightness");
        return stored;
    };
    const Tree before = withoutBrightness(tree());
    ASSERT_EQ(RegDeleteTreeW(HKEY_CURRENT_USER, kProfiles.c_str()), ERROR_SUCCESS);
    for (const auto& [mode, names] : listed)
        ASSERT_TRUE(profile.importFile(kFolder + L"mode" + std::to_wstring(mode) + L".xml"));
    EXPECT_EQ(withoutBrightness(tree()), before);
    // After the round trip, sRGB's brightness is 0, not the 40 saved before the export.
    EXPECT_EQ(number(key(L"0"), L"Brightness"), 0);
}

} // namespace
