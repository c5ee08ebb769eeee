#include "CTintwellApp.h"

#include "App.h"
#include "HiddenWindow.h"
#include "RegisteredMessages.h"
#include "StoredWindowHandle.h"

#include <DebugPrint.h>
#include <IContextMenu.h>
#include <LanguageCodes.h>
#include <LanguageLibrary.h>
#include <ProductKey.h>
#include <ProgramWindows.h>
#include <RegistryKey.h>
#include <SettingsBuffer.h>
#include <SettingsStorage.h>
#include <ShcoreApi.h>

#include <commctrl.h>
#include <dbt.h>
#include <objbase.h>
#include <ole2.h>
#include <shellscalingapi.h>
#include <urlmon.h>

#include <cwchar>

namespace VMK {
namespace {

// GUID_DEVINTERFACE_USB_DEVICE: arrival and removal of USB devices.
constexpr GUID kUsbDeviceInterface{0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
// GUID_CONSOLE_DISPLAY_STATE: the console display going off, on or dim, after which monitors
// that slept may answer again.
constexpr GUID kConsoleDisplayState{0x6FE69556, 0x704A, 0x47A0, {0x8F, 0x24, 0xC2, 0x8D, 0x93, 0x6F, 0xDA, 0x47}};

bool contains(const std::wstring& text, const wchar_t* word)
{
    return text.find(word) != std::wstring::npos;
}

// The user's "run_at_startup" ("1" when absent).
bool runsAtStartup()
{
    const RegistryKey key = RegistryKey::open(HKEY_CURRENT_USER, kProductKey, KEY_QUERY_VALUE);
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!key.valid() || !key.queryValue(L"run_at_startup", type, data) || type != REG_SZ)
        return true;
    const std::wstring value = textOfValue(data);
    return value.empty() || value[0] != L'0';
}

void makeDpiAware()
{
    // Called through the function's own type: a call through any other type is undefined.
    using SetAwareness = HRESULT(WINAPI*)(PROCESS_DPI_AWARENESS);
    if (HMODULE shcore = LoadLibraryW(L"Shcore.dll")) {
        auto setAwareness = reinterpret_cast<SetAwareness>(
            reinterpret_cast<void*>(GetProcAddress(shcore, "SetProcessDpiAwareness")));
        if (setAwareness && SUCCEEDED(setAwareness(PROCESS_PER_MONITOR_DPI_AWARE)))
            return;
    }
    if (!SetProcessDPIAware())
        DebugPrint(L"[CTintwellApp] not DPI-aware: %lu\n", GetLastError());
}

} // namespace

CTintwellApp::CTintwellApp(App& app) : m_app(app)
{
    LoadShcoreApi();
    makeDpiAware();
}

BOOL CTintwellApp::InitInstance()
{
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_WIN95_CLASSES};
    if (!InitCommonControlsEx(&controls))
        DebugPrint(L"[InitInstance] common controls not initialised\n");
    // OLE, not only COM: the main dialog's page takes dropped programs (RegisterDragDrop).
    const HRESULT com = OleInitialize(nullptr);
    m_comInitialized = SUCCEEDED(com);
    WinApplication::InitInstance();
    if (FAILED(RegisterApplicationRestart(kRestartCommandLine, kRestartFlags)))
        DebugPrint(L"[InitInstance] restart not registered\n");

    if (!handleCommandLine() || !becomeSingleInstance()) {
        if (m_comInitialized)
            OleUninitialize();
        m_comInitialized = false;
        return FALSE;
    }
    loadLanguageResources();
    // The program's own icon: a language library may be freed by a language change.
    m_icon = LoadIconW(m_hInstance, MAKEINTRESOURCEW(kIconResource));
    if (!m_icon) {
        // Only a build without the program's resources lacks it; the tray still needs an icon.
        DebugPrint(L"[InitInstance] no application icon: %lu\n", GetLastError());
        m_icon = LoadIconW(nullptr, IDI_APPLICATION);
    }
    startGdiplus();
    createHiddenWindow();
    startProduct();
    if (FAILED(CoInternetSetFeatureEnabled(FEATURE_DISABLE_NAVIGATION_SOUNDS, SET_FEATURE_ON_PROCESS, TRUE)))
        DebugPrint(L"[InitInstance] navigation sounds not silenced\n");
    if (!m_startedHidden)
        m_app.showUserInterface();
    Run();
    shutDown();
    return FALSE;
}

bool CTintwellApp::handleCommandLine()
{
    if (m_commandLine.empty())
        return true;
    DebugPrint(L"[InitInstance] command line: %s\n", m_commandLine.c_str());
    if (contains(m_commandLine, L"startup_folder")) {
        m_startedHidden = true;
        if (!runsAtStartup())
            return false;
    }
    if (contains(m_commandLine, L"uninstall")) {
        if (HWND running = FindWindowW(HiddenWindow::kClassName, nullptr)) {
            if (!PostMessageW(running, RegisteredMessages::get().displayUninstall, 0, 0))
                DebugPrint(L"[InitInstance] uninstall not posted: %lu\n", GetLastError());
        }
        return false;
    }
    return true;
}

bool CTintwellApp::becomeSingleInstance()
{
    const bool first = m_instance.claim();
    HWND running = m_instance.findRunning(!first);
    if (!running)
        return first;
    SetForegroundWindow(running);
    if (!PostMessageW(running, WM_COMMAND, kCommandShowUi, 0))
        DebugPrint(L"[InitInstance] show request not posted: %lu\n", GetLastError());
    return false;
}

void CTintwellApp::loadLanguageResources()
{
    // One library for the whole process, which a language change replaces.
    LoadLanguageLibrary(GetUiLanguageCode());
}

void CTintwellApp::startGdiplus()
{
    Gdiplus::GdiplusStartupInput input(nullptr, TRUE);
    if (Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, &m_gdiplusOutput) != Gdiplus::Ok) {
        DebugPrint(L"[InitInstance] GDI+ did not start\n");
        m_gdiplusToken = 0;
        return;
    }
    if (m_gdiplusOutput.NotificationHook && m_gdiplusOutput.NotificationHook(&m_gdiplusHookToken) != Gdiplus::Ok)
        m_gdiplusHookToken = 0;
}

void CTintwellApp::createHiddenWindow()
{
    HWND window = nullptr;
    if (HiddenWindow::registerClass(m_hInstance, m_icon))
        window = HiddenWindow::create(m_hInstance, &m_app);
    m_app.tray().addIcon(window, m_icon);
    if (!window)
        return;
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof(filter);
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kUsbDeviceInterface;
    m_usbNotification = RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_usbNotification)
        DebugPrint(L"[InitInstance] no USB notifications: %lu\n", GetLastError());
    m_displayStateNotification =
        RegisterPowerSettingNotification(window, &kConsoleDisplayState, DEVICE_NOTIFY_WINDOW_HANDLE);
    if (!m_displayStateNotification)
        DebugPrint(L"[InitInstance] no display state notifications: %lu\n", GetLastError());
}

void CTintwellApp::startProduct()
{
    HWND window = m_app.hiddenWindow();
    m_app.createProduct();
    m_app.tray().setWindow(window, TaskTray::kIconId);
    if (window)
        StoredWindowHandle::store(window);
    if (IContextMenu* contextMenu = m_app.contextMenu()) {
        contextMenu->setWindow(window);
        contextMenu->update();
    }
}

void CTintwellApp::shutDown()
{
    StoredWindowHandle::clear();
    m_app.tray().destroyMenu();
    m_app.tray().deleteIcon();
    // The product's plug-ins still use COM and the helpers while they stop.
    m_app.destroyProduct();
    if (m_usbNotification && !UnregisterDeviceNotification(m_usbNotification))
        DebugPrint(L"[ExitInstance] USB notifications not unregistered: %lu\n", GetLastError());
    m_usbNotification = nullptr;
    if (m_displayStateNotification && !UnregisterPowerSettingNotification(m_displayStateNotification))
        DebugPrint(L"[ExitInstance] display state notifications not unregistered: %lu\n", GetLastError());
    m_displayStateNotification = nullptr;
    if (HWND window = m_app.hiddenWindow()) {
        m_app.setHiddenWindow(nullptr);
        if (!DestroyWindow(window))
            DebugPrint(L"[ExitInstance] hidden window not destroyed: %lu\n", GetLastError());
    }
    if (m_comInitialized)
        OleUninitialize();
    m_comInitialized = false;
}

int CTintwellApp::ExitInstance()
{
    FreeSettingsBuffer();
    m_app.destroyProduct();
    if (m_gdiplusToken) {
        if (m_gdiplusHookToken && m_gdiplusOutput.NotificationUnhook)
            m_gdiplusOutput.NotificationUnhook(m_gdiplusHookToken);
        Gdiplus::GdiplusShutdown(m_gdiplusToken);
        m_gdiplusToken = 0;
        m_gdiplusHookToken = 0;
    }
    ReplaceLanguageLibrary(nullptr);
    const int quitCode = WinApplication::ExitInstance();
    return quitCode == HiddenWindow::kExitQuitCode ? 0 : quitCode;
}

} // namespace VMK
