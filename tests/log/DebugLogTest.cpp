// The program's log: its line format, its silence without "PRINTD", its limit and its threads.
#include "support/MachineTest.h"

#include <DebugLog.h>
#include <DebugPrint.h>
#include <SdkDebugLog.h>

#include <sim/Disk.h>
#include <sim/Text.h>

#include <windows.h>

#include <cstdarg>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const wchar_t* kLogPath = L"C:\\ProgramData\\monovue.log";

// A machine whose wall clock starts at 7 March 2026, 09:05:04 and all but stands still
// (kStillSpeed), so that every line of a test carries the same stamp however busy the host.
constexpr const char* kStillMachine =
    R"(<machine name="log"><clock start="2026-03-07T09:05:04"/></machine>)";
constexpr double kStillSpeed = 0.001;

class DebugLogTest : public test::MachineTest {
protected:
    explicit DebugLogTest(double speed = kStillSpeed, const char* description = kStillMachine)
        : MachineTest(speed, description)
    {
        SetEnvironmentVariableW(L"PRINTD", nullptr);
    }
    ~DebugLogTest() override { SetEnvironmentVariableW(L"PRINTD", nullptr); }

    // The log file's text, decoded from UTF-16LE; nullopt when there is no file.
    std::optional<std::wstring> logText()
    {
        const auto bytes = machine().component<sim::Disk>().readFile(kLogPath);
        if (!bytes)
            return std::nullopt;
        return sim::fromUtf16le(bytes->data(), bytes->size());
    }

    std::optional<std::vector<uint8_t>> logBytes() { return machine().component<sim::Disk>().readFile(kLogPath); }

    static void print(VMK::DebugLog& log, const wchar_t* format, ...)
    {
        va_list args;
        va_start(args, format);
        log.print(format, args);
        va_end(args);
    }
};

TEST_F(DebugLogTest, AppendsStampedUtf16LinesAndSendsTheBareTextToTheDebugger)
{
    // A line already in the file stays: the log only appends.
    machine().component<sim::Disk>().writeFile(kLogPath, sim::toUtf16le(L"earlier\n"));
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    VMK::DebugLog log;
    print(log, L"Version: %d.%d\n", 6, 1);
    print(log, L"[%s] %S \u00e9\U0001F600\n", L"wide", "narrow");

    const std::wstring expected = L"earlier\n"
                                  L"03/07/2026 09:05:04 - Version: 6.1\n"
                                  L"03/07/2026 09:05:04 - [wide] narrow \u00e9\U0001F600\n";
    EXPECT_EQ(logText(), expected);
    // Exactly UTF-16LE without a byte-order mark: the emoji is one surrogate pair.
    EXPECT_EQ(logBytes(), sim::toUtf16le(expected));
    EXPECT_EQ(logBytes()->size(), (expected.size() + 1) * 2); // one character became two units
    EXPECT_EQ(machine().debugOutput().lines(),
              (std::vector<std::wstring>{L"Version: 6.1\n", L"[wide] narrow \u00e9\U0001F600\n"}));
}

// The display SDK logs 8-bit lines to the same file: whichever log began the file, the file keeps
// that encoding and reads whole as text, the other log's lines converted.
TEST_F(DebugLogTest, TheSdksLinesAndTheProgramsShareTheEncodingTheFileBeganWith)
{
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    VMK::DebugLog log;
    const std::wstring programLine = L"03/07/2026 09:05:04 - [InitInstance] Helligkeit \u00e4\n";
    const std::wstring sdkLine = L"03/07/2026 09:05:04 - m_MapObjectName is SDK_TestEnumerator_Caching \u00e4\n";
    auto programWrites = [&] { print(log, L"[InitInstance] Helligkeit \u00e4\n"); };
    auto sdkWrites = [] { DebugLog("m_MapObjectName is %s \xC3\xA4\n", "SDK_TestEnumerator_Caching"); };

    // Begun by the program: UTF-16LE throughout.
    programWrites();
    sdkWrites();
    programWrites();
    EXPECT_EQ(logBytes(), sim::toUtf16le(programLine + sdkLine + programLine));

    // Begun by the SDK: 8-bit text (the machine's ANSI code page is UTF-8) throughout.
    ASSERT_TRUE(DeleteFileW(kLogPath));
    sdkWrites();
    programWrites();
    sdkWrites();
    const std::string text = sim::toUtf8(sdkLine + programLine + sdkLine);
    EXPECT_EQ(logBytes(), std::vector<uint8_t>(text.begin(), text.end()));
}

TEST_F(DebugLogTest, WithoutPrintdNothingIsWrittenAnywhereAndTheVariableIsReadOnce)
{
    VMK::DebugLog log;
    print(log, L"first %d\n", 1);
    // Set after the first line: the log looked once and stays silent.
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    print(log, L"second %d\n", 2);
    log.write(L"third\n");

    EXPECT_FALSE(log.enabled());
    EXPECT_FALSE(logText().has_value());
    EXPECT_TRUE(machine().debugOutput().lines().empty());
}

TEST_F(DebugLogTest, ThePathIsTheOneNamedAtTheFirstLine)
{
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    VMK::DebugLog log;
    print(log, L"one\n");
    SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\other.log");
    print(log, L"two\n");
    EXPECT_EQ(logText(), L"03/07/2026 09:05:04 - one\n03/07/2026 09:05:04 - two\n");
    EXPECT_FALSE(machine().component<sim::Disk>().readFile(L"C:\\ProgramData\\other.log").has_value());
}

TEST_F(DebugLogTest, LinesAreCutAt4096Characters)
{
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    VMK::DebugLog log;
    const std::wstring longText(5000, L'x');
    print(log, L"%s", longText.c_str());
    log.write(longText.c_str());

    const std::wstring line(4096, L'x');
    EXPECT_EQ(logText(), L"03/07/2026 09:05:04 - " + line + L"03/07/2026 09:05:04 - " + line);
    EXPECT_EQ(machine().debugOutput().lines(), (std::vector<std::wstring>{line, line}));
}

TEST_F(DebugLogTest, AFileThatCannotBeOpenedLosesTheLineButTheDebuggerGetsIt)
{
    SetEnvironmentVariableW(L"PRINTD", L"C:\\NoSuchFolder\\monovue.log");
    VMK::DebugLog log;
    print(log, L"kept\n");
    EXPECT_TRUE(log.enabled());
    EXPECT_EQ(machine().debugOutput().lines(), (std::vector<std::wstring>{L"kept\n"}));
}

// A failure is often logged before its reason is read or passed on: the line, written or not
// (the first one looks the variable up, a file that cannot be opened fails), keeps it.
TEST_F(DebugLogTest, ALineLeavesTheThreadsLastErrorAsItFoundIt)
{
    for (const wchar_t* path : {static_cast<const wchar_t*>(nullptr), kLogPath, L"C:\\NoSuchFolder\\monovue.log"}) {
        SetEnvironmentVariableW(L"PRINTD", path);
        VMK::DebugLog log;
        SetLastError(ERROR_CANTWRITE);
        print(log, L"the setting was not stored\n");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE)) << (path ? sim::toUtf8(path) : "no log");
        log.write(L"again\n");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANTWRITE));
    }
}

TEST_F(DebugLogTest, APathTooLongForTheLogLeavesItSilent)
{
    const std::wstring tooLong = L"C:\\ProgramData\\" + std::wstring(260, L'a') + L".log";
    SetEnvironmentVariableW(L"PRINTD", tooLong.c_str());
    VMK::DebugLog log;
    print(log, L"dropped\n");
    EXPECT_FALSE(log.enabled());
    EXPECT_TRUE(machine().debugOutput().lines().empty());
}

TEST_F(DebugLogTest, DebugPrintWritesToTheProcessLog)
{
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    DebugPrint(L"hMonitor %s\n", L"found");
    TraceMonitorEnumProc(reinterpret_cast<HMONITOR>(0x1234), reinterpret_cast<HDC>(0xAB), nullptr, 0);
    EXPECT_EQ(logText(), L"03/07/2026 09:05:04 - hMonitor found\n"
                         L"03/07/2026 09:05:04 - hMonitor: 0x1234 hdcMonitor: 0xab\n");
}

class DebugLogThreadsTest : public DebugLogTest {
protected:
    DebugLogThreadsTest() : DebugLogTest(kFast, R"(<machine name="log-threads"/>)") {}
};

TEST_F(DebugLogThreadsTest, EightThreadsLoggingAtOnceLoseNoLine)
{
    SetEnvironmentVariableW(L"PRINTD", kLogPath);
    VMK::DebugLog log;
    constexpr int kThreads = 8;
    constexpr int kLinesEach = 100;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&log, t] {
            for (int n = 0; n < kLinesEach; ++n)
                print(log, L"thread %d line %d\n", t, n);
        });
    for (std::thread& thread : threads)
        thread.join();

    const std::optional<std::wstring> text = logText();
    ASSERT_TRUE(text.has_value());
    std::set<std::pair<int, int>> seen;
    size_t lines = 0;
    size_t start = 0;
    for (size_t end = text->find(L'\n'); end != std::wstring::npos; start = end + 1, end = text->find(L'\n', start)) {
        ++lines;
        const std::wstring line = text->substr(start, end - start);
        // "MM/DD/YYYY hh:mm:ss - thread T line N", every line whole.
        int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0, t = -1, n = -1;
        ASSERT_EQ(swscanf(line.c_str(), L"%2d/%2d/%4d %2d:%2d:%2d - thread %d line %d", &month, &day, &year, &hour,
                          &minute, &second, &t, &n),
                  8)
            << "damaged line: " << sim::toUtf8(line);
        seen.emplace(t, n);
    }
    EXPECT_EQ(start, text->size()); // nothing after the last line feed
    EXPECT_EQ(lines, size_t{kThreads * kLinesEach});
    EXPECT_EQ(seen.size(), size_t{kThreads * kLinesEach});
    EXPECT_EQ(machine().debugOutput().lines().size(), size_t{kThreads * kLinesEach});
}

} // namespace
