#pragma once
// The log file that "PRINTD" names for both logs of the process: the program's own, which writes
// UTF-16LE, and the display SDK's, which writes 8-bit text. A file keeps the encoding it begins
// with, so that a viewer reads it whole: a line in the other encoding is converted as it is
// written (8-bit text is in the ANSI code page). Both logs append through here, one line at a
// time under one lock, so that within the process the first line decides. Any thread.
#include <string_view>

namespace VMK::SharedLogFile {

// Appends a line of wide text; a missing or empty file becomes UTF-16LE. A file that cannot be
// opened loses the line.
void append(const wchar_t* path, std::wstring_view line);
// Appends a line of 8-bit text; a missing or empty file becomes 8-bit text.
void append(const wchar_t* path, std::string_view line);

} // namespace VMK::SharedLogFile
