#pragma once
// Internal to the shell area: turns what the user does to a notification-area icon into the
// icon's callback messages, in the form the icon's version asks for, and sends them to the
// icon's owner window as the shell does (without waiting for them to be handled).
#include <sim/NotificationArea.h>

namespace win32::shell {

// Makes the area deliver its icon events through the window manager (once per area).
void connectNotifyIconEvents(sim::NotificationArea& area);

} // namespace win32::shell
