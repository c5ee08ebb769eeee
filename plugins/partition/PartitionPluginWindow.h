#pragma once
// The partition's hidden window on the plug-in's window thread: the owner of the partition's
// popup menus and the receiver of their commands (the tray menu's partition commands are
// forwarded here). Its creation starts the snapping dispatcher; its destruction ends it and the
// window thread's message loop.
#include <windows.h>

namespace VMK {

class DesktopPartitonPlugin;

class PartitionPluginWindow {
public:
    static constexpr const wchar_t* kClassName = L"vmk_DP_PLUGIN_WND_CLASS";
    static constexpr const wchar_t* kTitle = L"vmk_DP_Plugin_Main_Window";
    static constexpr UINT kTrayNotifyMessage = 0x9005;

    // On the window thread: creates the window (recorded in DPPluginWindow) and the dispatcher.
    // Null when the window cannot be created.
    static HWND create(DesktopPartitonPlugin& plugin);

private:
    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

} // namespace VMK
