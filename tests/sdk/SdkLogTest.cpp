// The SDK's 8-bit log: the stamped lines, the hex dumps and the loggers' layouts, and silence
// without "PRINTD".
#include "support/MachineTest.h"

#include <SdkDebugLog.h>
#include <SdkLog.h>

#include <sim/Disk.h>
#include <sim/Machine.h>

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const wchar_t* kLogPath = L"C:\\ProgramData\\sdk.log";
// A wall clock that starts at 7 March 2026, 09:05:04 and all but stands still (kStillSpeed): a
// test that a busy host stretches still stamps every line in that second.
constexpr const char* kStillMachine =
    R"(<machine name="sdk-log"><clock start="2026-03-07T09:05:04"/></machine>)";
constexpr double kStillSpeed = 0.001;
constexpr const char* kStamp = "03/07/2026 09:05:04 - ";

std::vector<unsigned char> counting(int length)
{
    std::vector<unsigned char> bytes(length);
    for (int i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

class SdkLogTest : public test::MachineTest {
protected:
    // The SDK log looks at "PRINTD" once per process: it is set before the first line.
    explicit SdkLogTest(bool logging = true) : MachineTest(kStillSpeed, kStillMachine)
    {
        SetEnvironmentVariableA("PRINTD", logging ? "C:\\ProgramData\\sdk.log" : nullptr);
    }

    std::optional<std::string> logText()
    {
        const auto bytes = machine().component<sim::Disk>().readFile(kLogPath);
        if (!bytes)
            return std::nullopt;
        return std::string(bytes->begin(), bytes->end());
    }

    // "<process id>-<thread id> " as the loggers lead their lines.
    static std::string ids()
    {
        return std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetCurrentThreadId()) + " ";
    }
};

TEST_F(SdkLogTest, LinesAreStampedEightBitTextAndReachTheDebugger)
{
    EXPECT_EQ(DebugLog("[CDriver::Lock] %s %d\n", "waited", 7), 25);
    EXPECT_EQ(logText(), std::string(kStamp) + "[CDriver::Lock] waited 7\n");
    EXPECT_EQ(machine().debugOutput().lines(), (std::vector<std::wstring>{L"[CDriver::Lock] waited 7\n"}));
}

TEST_F(SdkLogTest, DebugLogHexWritesEightBytesALineLedByTheOffset)
{
    const std::vector<unsigned char> bytes = counting(170);
    DebugLogHex(bytes.data(), static_cast<int>(bytes.size()));
    const std::string text = *logText();
    const std::string first = std::string(kStamp) + "0000: 00 01 02 03 04 05 06 07\n";
    EXPECT_EQ(text.substr(0, first.size()), first);
    EXPECT_NE(text.find(std::string(kStamp) + "00A0: A0 A1 A2 A3 A4 A5 A6 A7\n"), std::string::npos);
    // The shorter last line writes its offset in lower case.
    const std::string last = std::string(kStamp) + "00a8: A8 A9\n";
    EXPECT_EQ(text.substr(text.size() - last.size()), last);
    EXPECT_EQ(machine().debugOutput().lines().size(), 22u);
}

TEST_F(SdkLogTest, PrintHexWritesSixteenBytesALineThenTheRule)
{
    SdkLog logger;
    const std::vector<unsigned char> bytes = counting(20);
    EXPECT_EQ(SdkLog::PrintHex(&logger, 20, bytes.data()), 1);
    const std::string lead = std::string(kStamp) + ids();
    EXPECT_EQ(logText(), lead + "00010203 04050607 08090A0B 0C0D0E0F " + lead + "10111213 " + lead + "\r\n" +
                             std::string(89, '-') + "\r\n");
    EXPECT_EQ(SdkLog::PrintHex(&logger, 0, bytes.data()), 0);
}

TEST_F(SdkLogTest, OnlyLevelZeroLinesPassAndLongLinesAreCut)
{
    SdkLog logger;
    EXPECT_EQ(logger.threshold(), 0);
    EXPECT_EQ(SdkLog::Print(&logger, 5, "[VistaDDC::Enumerate] %d\n", 5), SdkLog::kAboveThreshold);
    EXPECT_EQ(SdkLog::Print(nullptr, 0, "no logger\n"), SdkLog::kAboveThreshold);
    EXPECT_FALSE(logText().has_value());

    EXPECT_EQ(SdkLog::Print(&logger, 0, "%s", std::string(300, 'y').c_str()), SdkLog::kWritten);
    EXPECT_EQ(logText(), std::string(kStamp) + ids() + std::string(260, 'y'));
}

class SilentSdkLogTest : public SdkLogTest {
protected:
    SilentSdkLogTest() : SdkLogTest(false) {}
};

TEST_F(SilentSdkLogTest, WithoutPrintdNothingIsWrittenAnywhere)
{
    SdkLog logger;
    EXPECT_EQ(DebugLog("first\n"), 0);
    // Named after the first line: the log has looked once and stays silent.
    SetEnvironmentVariableA("PRINTD", "C:\\ProgramData\\sdk.log");
    EXPECT_EQ(DebugLog("second\n"), 0);
    EXPECT_EQ(SdkLog::Print(&logger, 0, "third\n"), SdkLog::kWritten);
    const unsigned char bytes[] = {1, 2, 3};
    DebugLogHex(bytes, 3);
    EXPECT_FALSE(logText().has_value());
    EXPECT_TRUE(machine().debugOutput().lines().empty());
}

} // namespace
