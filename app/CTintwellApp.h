#pragma once
// The program's application class: its initialisation runs the whole life of the program, from
// the command line to the end of the message loop, and answers FALSE so that the exit handling
// follows at once.
#include "SingleInstance.h"
#include "WinApplication.h"

#include <windows.h>
// GDI+'s header needs the COM declarations that a lean windows.h leaves out.
#include <objbase.h>
#include <gdiplus.h>

namespace VMK {

class App;

class CTintwellApp : public WinApplication {
public:
    // The user-interface language library and the GDI+ session are released at exit.
    static constexpr UINT kIconResource = 128;
    // Restart registration: the command line and RESTART_NO_HANG | RESTART_NO_REBOOT.
    static constexpr const wchar_t* kRestartCommandLine = L"startup_folder";
    static constexpr DWORD kRestartFlags = 10;

    // Makes the process DPI-aware (per monitor, else system-wide).
    explicit CTintwellApp(App& app);

    BOOL InitInstance() override;
    // The process's exit code: 0 after a normal end, whichever way out the user took.
    int ExitInstance() override;

    bool startedHidden() const noexcept { return m_startedHidden; }

private:
    // The command line's early exits; false when the process is to end.
    bool handleCommandLine();
    // False when another instance runs: it was told to show its user interface.
    bool becomeSingleInstance();
    void loadLanguageResources();
    void startGdiplus();
    // Creates the hidden window and the tray icon, registers for USB device notifications.
    void createHiddenWindow();
    void startProduct();
    // The loop's tail: the stored handle, the tray icon and the product go before COM.
    void shutDown();

    App& m_app;
    SingleInstance m_instance;
    bool m_startedHidden = false;          // "startup_folder": no main dialog at start
    bool m_comInitialized = false;         // OleUninitialize is owed
    HICON m_icon = nullptr;                // the application icon
    ULONG_PTR m_gdiplusToken = 0;          // non-zero while GDI+ runs
    ULONG_PTR m_gdiplusHookToken = 0;      // the token of GDI+'s notification hook
    Gdiplus::GdiplusStartupOutput m_gdiplusOutput{}; // GDI+'s hook and unhook
    HDEVNOTIFY m_usbNotification = nullptr; // USB device-interface notifications of the hidden window
    HPOWERNOTIFY m_displayStateNotification = nullptr; // the console display's state, to the hidden window
};

} // namespace VMK
