#pragma once
// SIGINT and SIGTERM end a GUI program as the end of the Windows session does: its top-level
// windows are asked (WM_QUERYENDSESSION) and then told (WM_ENDSESSION), so the program shuts
// down through its own session-end handling and never sees a signal. A program that refuses
// keeps running, as on Windows; one without top-level windows ends at once with 128 + the
// signal's number, as the host's default would end it.
namespace win32 {

// Call first in main, before any thread starts: every thread inherits the blocked signals and
// one thread of the bridge waits for them.
void endSessionOnSignals();

} // namespace win32
