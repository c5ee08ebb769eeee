// The log line of each desktop monitor when the process starts.
#include "support/MachineTest.h"

#include <StartupTrace.h>

#include <sim/Disk.h>
#include <sim/Text.h>

#include <windows.h>

#include <string>

namespace {

// Tests switch the log on by pointing PRINTD at this path, and logText reads the same file back
// from the simulated disk.
constexpr const wchar_t* kLogPath = L"C:\\ProgramData\\monovue.log";

// Callback for EnumDisplayMonitors. It appends each monitor handle, cut to an unsigned, to the
// vector passed in through data. Returning TRUE keeps the enumeration going over every monitor.
BOOL CALLBACK collect(HMONITOR monitor, HDC, LPRECT, LPARAM data)
{
    auto* handles = reinterpret_cast<std::vector<unsigned>*>(data);
    handles->push_back(static_cast<unsigned>(reinterpret_cast<uintptr_t>(monitor)));
    return TRUE;
}

class StartupTraceTest : public test::MachineTest {
protected:
    // Clears PRINTD after each test, so a log switched on by one test cannot stay on for the next
    // through the process environment.
    ~StartupTraceTest() override { SetEnvironmentVariableW(L"PRINTD", nullptr); }

    std::wstring logText()
    {
        const auto bytes = machine().component<sim::Disk>().readFile(kLogPath);
        // A missing file reads as "<no log>", which is the text the log-off test compares against.
        return bytes ? sim::fromUtf16le(bytes->data(), bytes->size()) : L"<no log>";
    }
};

TEST_F(StartupTraceTest, EachMonitorOfTheDesktopIsLoggedThenTheEnd)
{
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    TraceDesktopMonitors();
    std::vector<unsigned> handles;
    ASSERT_TRUE(EnumDisplayMonitors(nullptr, nullptr, collect, reinterpret_cast<LPARAM>(&handles)));
    ASSERT_EQ(handles.size(), 2u);
    const std::wstring text = logText();
    for (unsigned handle : handles) {
        wchar_t line[64];
        // Builds the expected line from the same 32-bit handle with %x. For example, handle 65537
        // gives "hMonitor: 0x10001 hdcMonitor: 0x0\n".
        swprintf(line, 64, L"hMonitor: 0x%x hdcMonitor: 0x0\n", handle);
        EXPECT_NE(text.find(line), std::wstring::npos) << text;
    }
    const std::wstring end = L"EnumDisplayMonitors done";
    // The done text must be the last characters of the whole log, after every monitor line, with
    // nothing following it.
    EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

TEST_F(StartupTraceTest, NothingHappensWhileTheLogIsOff)
{
    TraceDesktopMonitors();
    EXPECT_EQ(logText(), L"<no log>");
    // With PRINTD unset, the trace neither creates the file nor writes anything to the debugger
    // output.
    EXPECT_TRUE(machine().debugOutput().lines().empty());
}

} // namespace
