#include "HiddenWindow.h"

#include "App.h"
#include "RegisteredMessages.h"
#include "StoredWindowHandle.h"
#include "TrayMenu.h"

#include <ColorUtilityServices.h>
#include <DebugPrint.h>
#include <IDisplay.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <ProgramWindows.h>
#include <SupportLinks.h>
#include <UiServices.h>

#include <array>

namespace VMK {
namespace {

// WM_COMMAND that the hidden window passes to the main dialog: the displays changed.
constexpr UINT kCommandDisplaysChanged = 3269;
constexpr UINT kDialogDisplaysChanged = 3254;
constexpr UINT kFirstColourModeCommand = 1025;
constexpr UINT kLastColourModeCommand = 1040;

// VCP 0xDC value of each colour-mode command from 1025 to 1040.
constexpr std::array<DWORD, 16> kColourModeValues{13, 19, 247, 35, 17, 11, 18, 3, 14, 0, 3, 21, 22, 23, 24, 20};

} // namespace

bool HiddenWindow::registerClass(HINSTANCE instance, HICON icon)
{
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &HiddenWindow::windowProc;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kClassName;
    if (RegisterClassW(&windowClass))
        return true;
    const DWORD error = GetLastError();
    DebugPrint(L"[HiddenWindow] class not registered: %lu\n", error);
    return error == ERROR_CLASS_ALREADY_EXISTS;
}

HWND HiddenWindow::create(HINSTANCE instance, App* app)
{
    RECT desktop{};
    if (!GetWindowRect(GetDesktopWindow(), &desktop))
        DebugPrint(L"[HiddenWindow] no desktop size: %lu\n", GetLastError());
    HWND window = CreateWindowExW(0, kClassName, kTitle, WS_POPUP, 0, 0, desktop.right - desktop.left,
                                  desktop.bottom - desktop.top, nullptr, nullptr, instance, app);
    if (!window) {
        DebugPrint(L"[HiddenWindow] not created: %lu\n", GetLastError());
        return nullptr;
    }
    app->setHiddenWindow(window);
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    // Lower-integrity senders reach the window only with what the shell extension posts: its
    // colour-mode commands. Everything else they might send stays filtered.
    if (!ChangeWindowMessageFilterEx(window, WM_COMMAND, MSGFLT_ALLOW, nullptr))
        DebugPrint(L"[HiddenWindow] WM_COMMAND not let through: %lu\n", GetLastError());
    return window;
}

LRESULT CALLBACK HiddenWindow::windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    App* app = App::instance();
    if (!app)
        return DefWindowProcW(window, message, wParam, lParam);
    app->translateWindowMessage(message, wParam, lParam);
    return handle(*app, window, message, wParam, lParam);
}

LRESULT HiddenWindow::handle(App& app, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // A cancelled session end (FALSE) leaves the program running.
        if (wParam) {
            onSessionEnding(app);
            PostQuitMessage(0);
        }
        return 0;
    case WM_COMMAND:
        onCommand(app, window, wParam);
        return 0;
    case WM_CLOSE:
        // What taskkill without /f and the restart manager send: the program ends as its Exit
        // command ends it, so the shut-down still clears "HWND", the icon and the instance lock.
        PostQuitMessage(kExitQuitCode);
        return 0;
    case WM_DESTROY:
        // Only the shut-down destroys the window on purpose, after letting go of it; a window
        // destroyed from anywhere else must not leave the program running without it.
        if (window == app.hiddenWindow()) {
            DebugPrint(L"[HiddenWindow] destroyed while the program runs; quitting\n");
            app.setHiddenWindow(nullptr);
            PostQuitMessage(kLostWindowQuitCode);
        }
        return 0;
    case WM_DISPLAYCHANGE:
    case WM_DPICHANGED:
        return 0;
    case TaskTray::kCallbackMessage:
        return app.tray().onTrayIconMessage(window, lParam);
    default:
        break;
    }
    const RegisteredMessages& registered = RegisteredMessages::get();
    if (!message)
        return DefWindowProcW(window, message, wParam, lParam);
    if (message == registered.colorSpace || message == registered.setColorSpace ||
        message == registered.resetColorSpace)
        return 0;
    if (message == registered.displayUninstall) {
        onDisplayUninstall(app);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    if (message == registered.hotkey) {
        onHotkeyMessage(window);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void HiddenWindow::onCommand(App& app, HWND window, WPARAM wParam)
{
    int display = 0;
    UINT id = static_cast<UINT>(wParam);
    if (wParam > 0x10000) {
        display = HIWORD(wParam);
        id = LOWORD(wParam);
    }
    if (id >= kFirstColourModeCommand && id <= kLastColourModeCommand) {
        if (IBrandDisplays* displays = app.brandDisplays())
            displays->setColourMode(display, kColourModeValues[id - kFirstColourModeCommand]);
        return;
    }
    switch (id) {
    case kCommandExit:
    case kCommandExitAlternative:
        PostQuitMessage(kExitQuitCode);
        return;
    case kCommandSupport:
        OpenSupportUrl(app.brandDisplays() ? app.brandDisplays()->activeDisplays() : std::list<DisplayInfo>{});
        return;
    case kCommandUpgrade:
        OpenUpgradeUrl();
        return;
    case kCommandAbout:
        ShowAboutDialog(window);
        return;
    case kCommandShowUi:
        SetForegroundWindow(window);
        app.showUserInterface();
        return;
    case kCommandDisplaysChanged: {
        HWND dialog = g_mainDialogWindow.load();
        if (dialog && IsWindow(dialog))
            PostMessageW(dialog, WM_COMMAND, kDialogDisplaysChanged, 0);
        return;
    }
    default:
        return;
    }
}

void HiddenWindow::onSessionEnding(App& app)
{
    StoredWindowHandle::clear();
    app.tray().deleteIcon();
}

void HiddenWindow::onDisplayUninstall(App& app)
{
    // Every display's gamma goes back to neutral before the program ends: the product's
    // shut-down runs the worker's queued applies before any plug-in goes.
    IProduct* product = app.product();
    auto* gamma = product ? dynamic_cast<IGdi*>(product->getPlugin(kGammaPluginId)) : nullptr;
    auto* displays = product ? dynamic_cast<IDisplay*>(product->getPlugin(kDisplaysPluginId)) : nullptr;
    std::list<DisplayInfo> active;
    if (gamma != nullptr && displays != nullptr && displays->getActiveDisplayInfos(active)) {
        for (const DisplayInfo& record : active)
            gamma->resetDefaults(record.displayId);
    }
    PostQuitMessage(0);
}

void HiddenWindow::onHotkeyMessage(HWND window)
{
    HWND dialog = g_mainDialogWindow.load();
    if (dialog && IsWindow(dialog))
        SendMessageW(dialog, WM_CLOSE, 0, 0);
    else
        PostMessageW(window, WM_COMMAND, kCommandShowUi, 0);
}

} // namespace VMK
