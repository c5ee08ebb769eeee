/*
 * Writes the SDK's log lines through one lazily made log-file object. DebugLog formats into a
 * fixed buffer, and the object decides once whether logging is on, then stamps and appends each
 * line. DebugLogHex builds lines of eight bytes and passes each through DebugLog.
 */
#include "SdkDebugLog.h"

#include <SharedLogFile.h>

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

namespace {

constexpr int kMaxLineLength = 4096;

class SdkLogFile {
public:
    static SdkLogFile& process()
    {
        // A function-local static, made at the first call and only once even when threads race to
        // it.
        static SdkLogFile file;
        return file;
    }

    bool enabled()
    {
        // The environment is read and the path converted only at the first call; later calls
        // answer the stored result.
        std::call_once(lookedUp_, [this] {
            char path[MAX_PATH] = {};
            const DWORD length = GetEnvironmentVariableA("PRINTD", path, MAX_PATH);
            // A value that does not fit would name some other file once cut: it is ignored.
            enabled_ = length > 0 && length < MAX_PATH &&
                       MultiByteToWideChar(CP_ACP, 0, path, -1, path_, MAX_PATH) > 0;
            if (!enabled_)
                path_[0] = 0;
        });
        return enabled_;
    }

    void append(const std::string& line)
    {
        SYSTEMTIME now{};
        GetLocalTime(&now);
        char stamp[40];
        // With in-range fields the stamp is 22 characters; the 40-byte buffer leaves room for
        // wider values.
        std::snprintf(stamp, sizeof stamp, "%02u/%02u/%04u %02u:%02u:%02u - ", unsigned(now.wMonth),
                      unsigned(now.wDay), unsigned(now.wYear), unsigned(now.wHour), unsigned(now.wMinute),
                      unsigned(now.wSecond));
        // The program's own log may name the same file: the line takes the file's encoding.
        VMK::SharedLogFile::append(path_, stamp + line);
    }

private:
    std::once_flag lookedUp_;
    WCHAR path_[MAX_PATH] = {};
    bool enabled_ = false;
};

} // namespace

int DebugLog(const char* format, ...)
{
    SdkLogFile& log = SdkLogFile::process();
    if (!format || !log.enabled())
        return 0;
    char line[kMaxLineLength + 1];
    va_list args;
    va_start(args, format);
    // vsnprintf answers the untruncated length but stores at most 4096 characters, so a
    // 5000-character result is cut; strnlen below measures what was stored.
    const int formatted = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // A negative answer is an encoding error, and nothing is written.
    if (formatted < 0)
        return 0;
    const std::string text(line, strnlen(line, kMaxLineLength));
    log.append(text);
    OutputDebugStringA(text.c_str());
    return static_cast<int>(text.size());
}

void DebugLogHex(const unsigned char* bytes, int length)
{
    if (!bytes || length <= 0)
        return;
    std::string dump;
    int lineStart = 0;
    for (int i = 0; i < length; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, " %.2X", unsigned(bytes[i]));
        dump += byte;
        // Example: ten bytes give "0000:" with eight bytes here, then the last two under "0008:"
        // after the loop.
        if ((i + 1) % 8 == 0) {
            DebugLog("%.4X:%s\n", unsigned(lineStart), dump.c_str());
            dump.clear();
            lineStart = i + 1;
        }
    }
    if (!dump.empty())
        DebugLog("%.4x:%s\n", unsigned(lineStart), dump.c_str());
}
