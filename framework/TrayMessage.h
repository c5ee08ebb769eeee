#pragma once
// A short notice in a balloon of the program's tray icon, shown at once on the calling thread.
#include <windows.h>

namespace VMK {

// Shows `text` (cut to 255 characters) with a blank title for 5000 ms, unless the user's
// "Messaging" is 0. Answers the shell's result; FALSE when nothing was shown.
BOOL ShowTrayMessage(const wchar_t* text);

} // namespace VMK
