#pragma once
// The hidden top-level window of class "TAVOMonovueClass": the address of system
// notifications, hotkeys, timers, tray clicks, WM_COMMAND from the tray menu and from other
// processes, and the program's registered messages.
#include <windows.h>

namespace VMK {

class App;

class HiddenWindow {
public:
    static constexpr const wchar_t* kClassName = L"TAVOMonovueClass";
    static constexpr const wchar_t* kTitle = L"TAVO Monovue";
    // The quit code of the program's own ways out (the tray's Exit, WM_CLOSE, the page's close
    // request). It marks a normal end: the process then exits with 0, as after a session end.
    static constexpr int kExitQuitCode = 1;
    // The quit code when the window was destroyed outside the shut-down; the process exits with it.
    static constexpr int kLostWindowQuitCode = 2;

    // Registers the class with the window procedure below; true when it is registered.
    static bool registerClass(HINSTANCE instance, HICON icon);
    // Creates the window (desktop-sized WS_POPUP, hidden) for `app` and opens the message filter
    // to what the shell extension posts; null when it cannot be created.
    static HWND create(HINSTANCE instance, App* app);

    static LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    // The window's own handling, after the message was offered to the product as a system event.
    static LRESULT handle(App& app, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static void onCommand(App& app, HWND window, WPARAM wParam);
    // The essential clean-up of a session end: nothing may run after the handler returns.
    static void onSessionEnding(App& app);
    static void onDisplayUninstall(App& app);
    static void onHotkeyMessage(HWND window);
};

} // namespace VMK
