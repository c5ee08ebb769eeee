#pragma once
// The display SDK's leveled loggers. A line passes when its level is at or below the logger's
// threshold (0: only level-0 lines) and goes to the SDK log (SdkDebugLog.h) as
// "<process id>-<thread id> <text>".
#include <cstdint>

class SdkLog {
public:
    // Results of Print.
    static constexpr int kWritten = 0;
    static constexpr int kAboveThreshold = -1;
    static constexpr int kFormatFailed = -2;

    // Formats at most 260 characters and writes the line; a null logger writes nothing and
    // answers kAboveThreshold.
    static int Print(SdkLog* logger, int level, const char* format, ...);
    // Level-0 lines of 16 bytes ("%.2X" per byte, a blank after every fourth), then a rule of
    // 89 dashes between line ends. Answers 1, or 0 for no bytes.
    static int PrintHex(SdkLog* logger, int length, const unsigned char* bytes);

    std::int32_t threshold() const noexcept { return m_threshold; }

private:
    std::int32_t m_reserved = 0;
    // Lines of a higher level are dropped; nothing changes it after creation.
    std::int32_t m_threshold = 0;
};

// The two loggers the display system creates at initialisation (null before and after):
// protocol and enumeration lines, and entry, exit and error lines.
extern SdkLog* g_pProtocolLog;
extern SdkLog* g_pCallLog;
