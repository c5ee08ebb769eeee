// How the Windows program opens a dialog's page: a hand-off file in a folder of the user's
// local application data that only the user may open, which forwards to the page's address, is
// opened in an application window of a Chromium-family browser that the registry's "App Paths"
// name and whose program file is there, else by the default program for the file; no command
// line carries the page's key.
#include "support/MachineTest.h"
#include "support/RegistryWriter.h"

#include <HandOffFolder.h>
#include <PageWindowOpening.h>

#include <aclapi.h>
#include <shlobj.h>

#include <sim/Disk.h>
#include <sim/ShellLaunches.h>

#include <windows.h>

#include <functional>

namespace test {
namespace {

const std::string kKey = "0123abcd";
const std::string kAddress = "http://127.0.0.1:49152/dialog/1/.bridge/enter/" + kKey + "/html/index.html";
const std::wstring kHandOff = L"C:\\Users\\Public\\open-1.html";
const std::wstring kHandOffAddress = L"file:///C:/Users/Public/open-1.html";
const std::wstring kAppPaths = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\App Paths\\";
const std::wstring kChrome = L"C:\\Program Files\\Google\\Chrome\\Application\\chrome.exe";
const std::wstring kEdge = L"C:\\Program Files (x86)\\Microsoft\\Edge\\Application\\msedge.exe";
const std::wstring kUserBrave = L"C:\\Users\\Public\\Brave\\brave.exe";

// A browser registered under `program` whose App Paths value is `value` (the file at `file`
// exists unless it is empty).
void install(HKEY hive, const std::wstring& program, const std::wstring& value, const std::wstring& file,
             DWORD type = REG_SZ)
{
    if (!file.empty())
        ASSERT_TRUE(sim::Machine::current().component<sim::Disk>().writeFile(file, {'M', 'Z'}));
    std::vector<BYTE> data(reinterpret_cast<const BYTE*>(value.c_str()),
                           reinterpret_cast<const BYTE*>(value.c_str() + value.size() + 1));
    writeRegistryValue(hive, kAppPaths + program, L"", type, data);
}

class PageWindowOpeningTest : public MachineTest {
protected:
    std::vector<sim::ShellLaunch> launches() { return machine().component<sim::ShellLaunches>().launches(); }
};

// One entry of an access list, as the tests compare them.
struct Entry {
    BYTE type;
    BYTE flags;
    ACCESS_MASK mask;
    std::vector<BYTE> sid;
    bool operator==(const Entry&) const = default;
};

std::vector<BYTE> userSid()
{
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    BYTE buffer[256] = {};
    DWORD size = 0;
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size));
    CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    return std::vector<BYTE>(static_cast<BYTE*>(sid), static_cast<BYTE*>(sid) + GetLengthSid(sid));
}

// The access list of a file or folder as Windows reports it, and whether it is protected from
// what the folders above hand down.
std::vector<Entry> accessList(const std::wstring& path, bool& isProtected)
{
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl,
                                    nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    std::vector<Entry> entries;
    ACL_SIZE_INFORMATION size{};
    GetAclInformation(dacl, &size, sizeof size, AclSizeInformation);
    for (DWORD i = 0; i < size.AceCount; ++i) {
        void* ace = nullptr;
        GetAce(dacl, i, &ace);
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        auto* sid = reinterpret_cast<BYTE*>(&allowed->SidStart);
        entries.push_back({allowed->Header.AceType, allowed->Header.AceFlags, allowed->Mask,
                           std::vector<BYTE>(sid, sid + GetLengthSid(sid))});
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    GetSecurityDescriptorControl(descriptor, &control, &revision);
    isProtected = (control & SE_DACL_PROTECTED) != 0;
    LocalFree(descriptor);
    return entries;
}

TEST_F(PageWindowOpeningTest, AnInstalledChromiumFamilyBrowserShowsThePageAsAnApplicationWindow)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::wstring file;       // what the shell was asked to open
        std::wstring parameters; // and with which switches
    };
    const std::wstring app = L"--app=" + kHandOffAddress;
    const Case cases[] = {
        {"no browser registered: the default program for the file", [] {}, kHandOff, L""},
        {"the machine's Edge", [] { install(HKEY_LOCAL_MACHINE, L"msedge.exe", kEdge, kEdge); },
         kEdge, app},
        {"a quoted path", [] {
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", L"\"" + kChrome + L"\"", kChrome);
         }, kChrome, app},
        {"a path with a variable (a 32-bit program's Program Files)", [] {
             install(HKEY_LOCAL_MACHINE, L"msedge.exe", L"%ProgramFiles%\\Microsoft\\Edge\\Application\\msedge.exe", kEdge,
                     REG_EXPAND_SZ);
         }, kEdge, app},
        {"Chrome before Edge", [] {
             install(HKEY_LOCAL_MACHINE, L"msedge.exe", kEdge, kEdge);
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, kChrome);
         }, kChrome, app},
        {"the user's own Brave", [] {
             install(HKEY_CURRENT_USER, L"brave.exe", kUserBrave, kUserBrave);
             install(HKEY_LOCAL_MACHINE, L"msedge.exe", kEdge, kEdge);
         }, kUserBrave, app},
        {"a removed Chrome's stale key: Edge", [] {
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, L"");
             install(HKEY_LOCAL_MACHINE, L"msedge.exe", kEdge, kEdge);
         }, kEdge, app},
        {"only a stale key: the default program for the file", [] {
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, L"");
         }, kHandOff, L""},
        {"a key naming a folder: the default program for the file", [] {
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", L"C:\\Program Files", L"");
         }, kHandOff, L""},
    };
    for (const Case& c : cases) {
        ScopedMachine fresh;
        ASSERT_TRUE(sim::Machine::current().component<sim::Disk>().writeFile(kHandOff, {'<'}));
        c.setUp();
        ASSERT_TRUE(browser::OpenPageWindow(kHandOff)) << c.what;
        const std::vector<sim::ShellLaunch> made = fresh.machine().component<sim::ShellLaunches>().launches();
        ASSERT_EQ(made.size(), 1u) << c.what;
        EXPECT_EQ(made[0].file, c.file) << c.what;
        EXPECT_EQ(made[0].parameters, c.parameters) << c.what;
        EXPECT_EQ(made[0].verb, L"open") << c.what;
        EXPECT_EQ(made[0].show, SW_SHOWNORMAL) << c.what;
    }
}

// The hand-off file sends the browser on to the page; only the user may open it or its folder,
// whatever the folder held before; the browser is given the file's address, a single word
// without the key, for any user name.
TEST_F(PageWindowOpeningTest, TheBrowserIsHandedAFileOnlyTheUserMayOpen)
{
    install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, kChrome);
    wchar_t local[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_LOCAL_APPDATA, nullptr, 0, local), S_OK);
    const std::wstring folder = std::wstring(local) + L"\\Vellmark\\TAVO Monovue\\Pages";
    // Made before by something else, open to every user.
    for (const std::wstring made : {std::wstring(local) + L"\\Vellmark", std::wstring(local) + L"\\Vellmark\\TAVO Monovue", folder})
        ASSERT_TRUE(CreateDirectoryW(made.c_str(), nullptr));
    BYTE everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    BYTE loose[64] = {};
    ASSERT_TRUE(InitializeAcl(reinterpret_cast<PACL>(loose), sizeof loose, ACL_REVISION));
    ASSERT_TRUE(AddAccessAllowedAceEx(reinterpret_cast<PACL>(loose), ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                      FILE_ALL_ACCESS, everyone));
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<LPWSTR>(folder.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                                    nullptr, reinterpret_cast<PACL>(loose), nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));

    const std::optional<std::wstring> handOff = browser::WriteHandOffFile(kAddress);
    ASSERT_TRUE(handOff);
    EXPECT_EQ(handOff->rfind(folder + L"\\open-", 0), 0u);
    const std::optional<std::vector<uint8_t>> content = machine().component<sim::Disk>().readFile(*handOff);
    ASSERT_TRUE(content);
    const std::string page(content->begin(), content->end());
    EXPECT_NE(page.find("url=" + kAddress + "\""), std::string::npos) << page;

    const std::vector<BYTE> user = userSid();
    bool isProtected = false;
    EXPECT_EQ(accessList(folder, isProtected),
              (std::vector<Entry>{{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS, user}}));
    EXPECT_TRUE(isProtected) << "nothing handed down from the folders above";
    EXPECT_EQ(accessList(*handOff, isProtected), (std::vector<Entry>{{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, user}}));
    // The program's other data folders keep what they inherit.
    accessList(std::wstring(local) + L"\\Vellmark", isProtected);
    EXPECT_FALSE(isProtected);

    ASSERT_TRUE(browser::OpenPageWindow(*handOff));
    ASSERT_EQ(launches().size(), 1u);
    EXPECT_EQ(launches()[0].parameters, L"--app=" + browser::FileAddress(*handOff));
    EXPECT_EQ(launches()[0].parameters.find(std::wstring(kKey.begin(), kKey.end())), std::wstring::npos);
    EXPECT_EQ(launches()[0].parameters.find(L' '), std::wstring::npos);

    browser::RemoveHandOffFile(*handOff);
    EXPECT_FALSE(machine().component<sim::Disk>().exists(*handOff));
}

TEST_F(PageWindowOpeningTest, OnlyThePageServersOwnAddressIsHandedOver)
{
    for (const std::string address : {"http://127.0.0.1:49152/x --renderer-cmd-prefix=calc.exe", "http://evil.example/",
                                      "file:///C:/Windows/System32/calc.exe", "http://127.0.0.1:49152/\"x\"", ""}) {
        EXPECT_FALSE(browser::WriteHandOffFile(address)) << address;
    }
    install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, kChrome);
    for (const std::wstring file : {L"C:\\Users\\Public\\missing.html", L"relative.html", L"C:\\Windows", L""})
        EXPECT_FALSE(browser::OpenPageWindow(file));
    EXPECT_TRUE(launches().empty());
    EXPECT_EQ(browser::FileAddress(L"C:\\Users\\Zoë Smith\\a#b%.html"),
              L"file:///C:/Users/Zo%C3%AB%20Smith/a%23b%25.html");
}

} // namespace
} // namespace test
