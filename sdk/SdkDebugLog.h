#pragma once
// The display SDK's log line, in 8-bit text. It stays silent unless the environment variable
// "PRINTD" (read once, at the first call) names a file; then each line is appended to that file
// after a "MM/DD/YYYY hh:mm:ss - " stamp (converted to UTF-16LE when the program's own log began
// the file) and the bare line goes to the debugger output. Callers end their lines with "\n".

// Formats at most 4096 characters and writes them; answers the number of characters written
// (0 while logging is off).
int DebugLog(const char* format, ...);
// A hex dump of `length` bytes: " XX" per byte, one line per 8 bytes led by the offset of its
// first byte ("0008:"); a shorter last line carries its offset in lower case.
void DebugLogHex(const unsigned char* bytes, int length);
