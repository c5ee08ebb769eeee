// How the Windows program opens a dialog's page: in an application window of a Chromium-family
// browser that the registry's "App Paths" name and whose program file is there, else in the
// default browser; only the page server's own address reaches a command line.
#include "support/MachineTest.h"
#include "support/RegistryWriter.h"

#include <PageWindowOpening.h>

#include <sim/Disk.h>
#include <sim/ShellLaunches.h>

#include <windows.h>

#include <functional>

namespace test {
namespace {

const std::string kAddress = "http://127.0.0.1:49152/.bridge/enter/0123abcd/ui/html/index.html";
const std::wstring kWideAddress(kAddress.begin(), kAddress.end());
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

TEST_F(PageWindowOpeningTest, AnInstalledChromiumFamilyBrowserShowsThePageAsAnApplicationWindow)
{
    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::wstring file;       // what the shell was asked to open
        std::wstring parameters; // and with which switches
    };
    const std::wstring app = L"--app=" + kWideAddress;
    const Case cases[] = {
        {"no browser registered: the default browser", [] {}, kWideAddress, L""},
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
        {"only a stale key: the default browser", [] {
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, L"");
         }, kWideAddress, L""},
        {"a key naming a folder: the default browser", [] {
             install(HKEY_LOCAL_MACHINE, L"chrome.exe", L"C:\\Program Files", L"");
         }, kWideAddress, L""},
    };
    for (const Case& c : cases) {
        ScopedMachine fresh;
        c.setUp();
        ASSERT_TRUE(browser::OpenPageWindow(kAddress)) << c.what;
        const std::vector<sim::ShellLaunch> made = fresh.machine().component<sim::ShellLaunches>().launches();
        ASSERT_EQ(made.size(), 1u) << c.what;
        EXPECT_EQ(made[0].file, c.file) << c.what;
        EXPECT_EQ(made[0].parameters, c.parameters) << c.what;
        EXPECT_EQ(made[0].verb, L"open") << c.what;
        EXPECT_EQ(made[0].show, SW_SHOWNORMAL) << c.what;
    }
}

TEST_F(PageWindowOpeningTest, OnlyThePageServersOwnAddressIsOpened)
{
    install(HKEY_LOCAL_MACHINE, L"chrome.exe", kChrome, kChrome);
    for (const std::string address : {"http://127.0.0.1:49152/x --renderer-cmd-prefix=calc.exe", "http://evil.example/",
                                      "file:///C:/Windows/System32/calc.exe", "http://127.0.0.1:49152/\"x\"", ""}) {
        EXPECT_FALSE(browser::OpenPageWindow(address)) << address;
    }
    EXPECT_TRUE(launches().empty());
}

} // namespace
} // namespace test
