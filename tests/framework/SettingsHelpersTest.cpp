#include <CurrentMode.h>
#include <LanguageCodes.h>
#include <ProductKey.h>
#include <SettingsBuffer.h>
#include <SourceDataFile.h>
#include <support/MachineFiles.h>
#include <support/MachineTest.h>

#include <sim/Machine.h>
#include <sim/SystemProfile.h>

#include <windows.h>

#include <string>
#include <vector>

using namespace VMK;

namespace {

// A Swiss-German user with administrator rights on a Korean machine where nothing is installed yet.
constexpr const char* kMachine = R"(<machine name="settings-helpers">
  <system user="Anna" elevated="true"><language user="0x0807" system="0x0412"/></system>
</machine>)";

class SettingsHelpersTest : public test::MachineTest {
protected:
    // The process keeps one data file record; each test reads its own machine's.
    SettingsHelpersTest() : MachineTest(1.0, kMachine) { SourceDataFile::instance().forget(); }
    ~SettingsHelpersTest() override { SourceDataFile::instance().forget(); }

    static void setValue(HKEY hive, const wchar_t* name, DWORD type, const void* data, DWORD size)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExW(hive, kProductKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
        RegCloseKey(key);
    }

    static void setText(HKEY hive, const wchar_t* name, const std::wstring& text)
    {
        setValue(hive, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    }

    // Writes `bytes` as the installation's data file and points "SourceDataFolder" at it.
    void installDataFile(const std::vector<BYTE>& bytes)
    {
        const std::wstring folder = L"C:\\ProgramData\\Monovue";
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
        dataFile = folder + L"\\tw.dat";
        ASSERT_TRUE(test::writeFileBytes(dataFile, bytes));
        setText(HKEY_LOCAL_MACHINE, L"SourceDataFolder", folder);
    }

    std::wstring lastDebugLine()
    {
        const auto lines = machine().debugOutput().lines();
        return lines.empty() ? std::wstring() : lines.back();
    }

    std::wstring dataFile;
};

TEST_F(SettingsHelpersTest, LanguageTablesMatchExactlyThenByPrimaryLanguage)
{
    const struct {
        LANGID language;
        const wchar_t* ui;
        const wchar_t* web;
    } cases[] = {
        {0x0807, L"de", L"DEU"},    // Swiss German: primary language of 0x0C07
        {0x0809, L"en", L"ENU"},    // British English
        {0x0406, L"en", L"DAN"},    // Danish: no resources, but a web code
        {0x0413, L"nl", L"NLD"},    // Dutch: the web table knows only 0x0813, by primary language
        {0x0804, L"zh_CN", L"CHS"}, {0x0C04, L"zh_TW", L"CHT"},
        {0x0404, L"zh_TW", L"CHT"}, {0x0804 & 0x00FF, L"zh_CN", L"CHS"}, // first row of the primary language
        {0x080A, L"es", L"ESN"},    // Mexican Spanish
        {0x042D, L"es", L"ESN"},    // Basque goes to Spanish, as listed
        {0x041B, L"en", L"SKY"},    {0x041D, L"en", L"SVE"},
        {0x0422, L"ru", L"RUS"},    {0x041F, L"tr", L"TRK"},
        {0x0000, L"en", L"ENU"},    {0x0437, L"en", L"ENU"}, // unknown languages
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.language);
        EXPECT_EQ(uiLanguageCodeFor(c.language), c.ui);
        EXPECT_EQ(webLanguageCodeFor(c.language), c.web);
    }
}

TEST_F(SettingsHelpersTest, TheUsersOverrideWinsForTheResourcesLanguage)
{
    setText(HKEY_CURRENT_USER, L"LangIdOverride", L"ko");
    EXPECT_EQ(GetUiLanguageCode(), L"ko");
}

TEST_F(SettingsHelpersTest, WithoutAnOverrideTheUsersLanguageChooses)
{
    EXPECT_EQ(GetUiLanguageCode(), L"de");
    EXPECT_EQ(GetUserLanguageCode(), L"DEU");
    // An empty override, or one too long to be a language code, counts as none.
    setText(HKEY_CURRENT_USER, L"LangIdOverride", L"");
    EXPECT_EQ(GetUiLanguageCode(), L"de");
    setText(HKEY_CURRENT_USER, L"LangIdOverride", std::wstring(40, L'x'));
    EXPECT_EQ(GetUiLanguageCode(), L"de");
    // A user's language that cannot be told gives the system's, not the default English.
    sim::Machine::current().component<sim::SystemProfile>().setUserLanguage(0);
    EXPECT_EQ(GetUiLanguageCode(), L"ko");
    EXPECT_EQ(GetUserLanguageCode(), L"KOR");
}

TEST_F(SettingsHelpersTest, TheInstallationsLanguageIsDecimalTextInTheMachineHive)
{
    EXPECT_EQ(GetInstallLanguageCode(), L"ENU");
    setText(HKEY_LOCAL_MACHINE, L"ProductLanguageID", L"1031"); // 0x0407, German
    EXPECT_EQ(GetInstallLanguageCode(), L"DEU");
    setText(HKEY_LOCAL_MACHINE, L"ProductLanguageID", L"2052"); // 0x0804
    EXPECT_EQ(GetInstallLanguageCode(), L"CHS");
}

TEST_F(SettingsHelpersTest, TheCurrentModeIsAUserDword)
{
    EXPECT_EQ(ReadCurrentMode(), 0u);
    const DWORD mode = 3;
    setValue(HKEY_CURRENT_USER, L"CurrentMode", REG_DWORD, &mode, sizeof(mode));
    EXPECT_EQ(ReadCurrentMode(), 3u);
    setText(HKEY_CURRENT_USER, L"CurrentMode", L"4");
    EXPECT_EQ(ReadCurrentMode(), 0u);
}

TEST_F(SettingsHelpersTest, TheSettingsBufferComesEmptyAndCreatesTheUserKey)
{
    SettingsBuffer* buffer = GetSettingsBuffer();
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer, GetSettingsBuffer());
    EXPECT_EQ(buffer->supportUrl[0], L'\0');
    EXPECT_EQ(buffer->sourceDataFolder[0], L'\0');
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, kProductKey, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
    FreeSettingsBuffer();
}

TEST_F(SettingsHelpersTest, ASlotNeverKeepsAnEarlierValue)
{
    SettingsBuffer* buffer = GetSettingsBuffer();
    setText(HKEY_LOCAL_MACHINE, L"Version", L"2.1.0");
    EXPECT_TRUE(ReadProductString(HKEY_LOCAL_MACHINE, L"Version", buffer->version));
    EXPECT_EQ(std::wstring(buffer->version), L"2.1.0");

    setText(HKEY_LOCAL_MACHINE, L"Version", std::wstring(60, L'9')); // longer than the slot
    EXPECT_FALSE(ReadProductString(HKEY_LOCAL_MACHINE, L"Version", buffer->version));
    EXPECT_EQ(std::wstring(buffer->version), L"");

    const DWORD number = 7;
    setValue(HKEY_LOCAL_MACHINE, L"Version", REG_DWORD, &number, sizeof(number));
    EXPECT_FALSE(ReadProductString(HKEY_LOCAL_MACHINE, L"Version", buffer->version));
    EXPECT_EQ(std::wstring(buffer->version), L"");
    FreeSettingsBuffer();
}

TEST_F(SettingsHelpersTest, TheDataFileLoadsItsPanelId)
{
    std::vector<BYTE> bytes = {'T', 'W', '2', '7', 'Q', 0, 0x11, 0x22};
    installDataFile(bytes);
    SourceDataFile& data = SourceDataFile::instance();
    EXPECT_TRUE(data.load());
    EXPECT_TRUE(data.isLoaded());
    EXPECT_EQ(data.panelId(), "TW27Q");
    EXPECT_EQ(data.record().size(), SourceDataFile::kRecordSize);
    EXPECT_EQ(data.record()[7], 0x22);
    EXPECT_EQ(data.record()[8], 0);
}

TEST_F(SettingsHelpersTest, AMissingDataFileIsNoError)
{
    SourceDataFile& data = SourceDataFile::instance();
    EXPECT_FALSE(data.load());
    setText(HKEY_LOCAL_MACHINE, L"SourceDataFolder", L"C:\\Nowhere");
    EXPECT_FALSE(data.load());
    EXPECT_FALSE(data.isLoaded());
    EXPECT_EQ(data.panelId(), "");
    EXPECT_TRUE(machine().debugOutput().lines().empty());
}

TEST_F(SettingsHelpersTest, ADamagedDataFileIsRefusedWithALogLine)
{
    // The program's log reaches the debugger only while it is switched on.
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    const struct {
        const char* name;
        std::vector<BYTE> bytes;
        const wchar_t* reason;
    } cases[] = {
        {"empty", {}, L"is empty"},
        {"panel id without an end", std::vector<BYTE>(SourceDataFile::kRecordSize + 10, 'A'),
         L"has no end to its panel id"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        installDataFile(c.bytes);
        SourceDataFile& data = SourceDataFile::instance();
        EXPECT_FALSE(data.load());
        EXPECT_FALSE(data.isLoaded());
        EXPECT_EQ(data.panelId(), "");
        EXPECT_EQ(lastDebugLine(),
                  L"[SourceDataFile::load] " + dataFile + L" " + c.reason + L"; data file refused\n");
    }
}

TEST_F(SettingsHelpersTest, ADamagedFileDoesNotReplaceALoadedRecord)
{
    installDataFile({'O', 'K', 0});
    SourceDataFile& data = SourceDataFile::instance();
    ASSERT_TRUE(data.load());
    installDataFile({});
    EXPECT_FALSE(data.load());
    EXPECT_TRUE(data.isLoaded());
    EXPECT_EQ(data.panelId(), "OK");
}

} // namespace
