/*
 * Drops lines above the logger's threshold, formats the rest into a fixed buffer and passes them
 * to DebugLog with the process and thread ids; PrintHex sends byte blocks through Print at level
 * 0.
 */
#include "SdkLog.h"

#include "SdkDebugLog.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <string>

SdkLog* g_pProtocolLog = nullptr;
SdkLog* g_pCallLog = nullptr;

namespace {

constexpr int kLineCapacity = 261;
constexpr int kHexBytesPerLine = 16;
constexpr int kDashesInRule = 89;

} // namespace

int SdkLog::Print(SdkLog* logger, int level, const char* format, ...)
{
    if (!logger || level > logger->m_threshold)
        return kAboveThreshold;
    char text[kLineCapacity];
    va_list args;
    va_start(args, format);
    // A null format counts as a format failure; vsnprintf cuts longer text to 260 characters and
    // still answers a non-negative length.
    const int formatted = format ? std::vsnprintf(text, sizeof text, format, args) : -1;
    va_end(args);
    if (formatted < 0)
        return kFormatFailed;
    DebugLog("%lu-%lu %s", static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long>(GetCurrentThreadId()), text);
    return kWritten;
}

int SdkLog::PrintHex(SdkLog* logger, int length, const unsigned char* bytes)
{
    if (length <= 0 || !bytes)
        return 0;
    std::string line;
    for (int i = 0; i < length; ++i) {
        char byte[3];
        std::snprintf(byte, sizeof byte, "%.2X", unsigned(bytes[i]));
        line += byte;
        if ((i + 1) % 4 == 0)
            line += ' ';
        // 20 bytes give a line of 16 and then a line of the last 4, each ending in a blank after
        // its fourth byte.
        if ((i + 1) % kHexBytesPerLine == 0 || i + 1 == length) {
            Print(logger, 0, "%s", line.c_str());
            line.clear();
        }
    }
    Print(logger, 0, "\r\n%s\r\n", std::string(kDashesInRule, '-').c_str());
    return 1;
}
