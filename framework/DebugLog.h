#pragma once
// The program's log. It stays silent unless the environment variable "PRINTD", looked up once
// per log, names a file; then every line goes to the end of that file with a time stamp, in
// UTF-16LE (or in the 8-bit text of a file the display SDK began), and to the debugger output.
// Any thread may write.
#include <windows.h>

#include <cstdarg>
#include <mutex>
#include <string>

namespace VMK {

class DebugLog {
public:
    // The longest line, in characters; longer texts are cut there.
    static constexpr int kMaxLineLength = 4096;
    // The longest log path, in characters, without its null character.
    static constexpr DWORD kMaxPathLength = MAX_PATH - 1;

    DebugLog() = default;
    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

    // The one log of the process, behind DebugPrint.
    static DebugLog& process();

    // Formats one line (printf rules of the wide Microsoft functions) and writes it.
    void print(const wchar_t* format, va_list args);
    // Writes a line the caller has formatted, cut at kMaxLineLength. Callers end their lines
    // with a line feed.
    void write(const wchar_t* text);
    // Whether "PRINTD" named a usable file when this log first looked.
    bool enabled();

private:
    // Reads "PRINTD" on the first call and never again.
    void lookUp();
    // Appends the stamp and the text in one write (SharedLogFile); a file that cannot be opened
    // loses the line.
    void appendToFile(const std::wstring& line);

    std::once_flag lookedUp_;
    // The file named by "PRINTD"; valid when enabled_.
    WCHAR path_[MAX_PATH] = {};
    bool enabled_ = false;
};

} // namespace VMK
