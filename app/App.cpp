#include "App.h"

#include "WinEventHook.h"

#include <DebugPrint.h>
#include <IContextMenu.h>
#include <IPlugin.h>
#include <ProgramWindows.h>
#include <SystemEventId.h>
#include <UiServices.h>
#include <WinEventsHookArgs.h>
#include <WmNotificationArgs.h>

#include <dbt.h>

#include <atomic>

namespace VMK {
namespace {

std::atomic<App*> g_app{nullptr};

// A move or size that ends sooner than this after its start fires no end event.
constexpr DWORD kShortestMoveSizeMs = 100;
// The application messages that become system event 5.
constexpr UINT kFirstApplicationMessage = 4025;
constexpr UINT kLastApplicationMessage = 4124;
// The desktop partition's menu commands, which become system event 17.
constexpr WORD kFirstPartitionCommand = 0x3400;
constexpr WORD kLastPartitionCommand = 0x3720;

bool isDeviceInterface(LPARAM lParam)
{
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    return header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE;
}

} // namespace

App::App(ProductFactory factory) : m_factory(std::move(factory))
{
    m_tray.setShowUserInterface([this] { showUserInterface(); });
    App* none = nullptr;
    g_app.compare_exchange_strong(none, this);
}

App::~App()
{
    destroyProduct();
    App* self = this;
    g_app.compare_exchange_strong(self, nullptr);
}

App* App::instance()
{
    return g_app.load();
}

void App::setHiddenWindow(HWND window)
{
    m_hiddenWindow = window;
    g_hiddenWindow = window;
}

void App::setBrandDisplays(IBrandDisplays* displays)
{
    m_brandDisplays = displays;
    m_tray.setBrandDisplays(displays);
}

void App::createProduct()
{
    if (m_product || !m_factory.create)
        return;
    m_product = m_factory.create(this);
    if (!m_product) {
        DebugPrint(L"[App::createProduct] no product\n");
        return;
    }
    m_product->start();
    m_listener.subscribe<IDataEvent>(m_product, kPreferencePluginId, this);
}

void App::destroyProduct()
{
    if (!m_product)
        return;
    m_listener.unsubscribe<IDataEvent>(m_product, kPreferencePluginId, this);
    m_product->stop();
    if (m_factory.forget)
        m_factory.forget();
    delete m_product;
    m_product = nullptr;
    m_tray.stopThread();
}

bool App::getValue(int which, INT_PTR* value)
{
    if (!value)
        return false;
    switch (which) {
    case kHiddenWindow:
        *value = reinterpret_cast<INT_PTR>(m_hiddenWindow);
        return true;
    case kReserved:
        *value = m_reserved;
        return true;
    default:
        return false;
    }
}

bool App::showBalloon(const wchar_t* title, const wchar_t* text, UINT timeoutMs)
{
    return m_tray.queueBalloon(title, text, timeoutMs);
}

IContextMenu* App::contextMenu() const
{
    return m_product ? dynamic_cast<IContextMenu*>(m_product->getPlugin(kContextMenuPluginId)) : nullptr;
}

void App::onDataEvent(int, DataEventArgs*)
{
    if (IContextMenu* menu = contextMenu())
        menu->update();
}

void App::onDataEvent2(int, DataEventArgs*) {}

void App::translateWindowMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!m_product)
        return;
    WmNotificationArgs args(message, wParam, lParam);
    auto fire = [&](int id) { m_product->fireSystemEvent(id, &args); };
    switch (message) {
    case WM_DISPLAYCHANGE:
        fire(kDisplayChanged);
        return;
    case WM_WTSSESSION_CHANGE:
        fire(kSessionChanged);
        return;
    case WM_POWERBROADCAST:
        fire(kPowerBroadcast);
        return;
    case WM_DPICHANGED:
        fire(kDpiChanged);
        return;
    case WM_SETTINGCHANGE:
        fire(kSettingChanged);
        return;
    case WM_TIMER:
        fire(kTimer);
        return;
    case WM_COMMAND:
        // The command is the low word; the high word says where it came from (1 for an
        // accelerator), so a partition command chosen by its key is still the partition's.
        if (LOWORD(wParam) >= kFirstPartitionCommand && LOWORD(wParam) <= kLastPartitionCommand)
            fire(kPartitionCommand);
        return;
    case WM_HOTKEY:
        SetForegroundWindow(m_hiddenWindow);
        fire(kHotkey);
        return;
    case WM_DEVICECHANGE:
        if (!isDeviceInterface(lParam))
            return;
        if (wParam == DBT_DEVICEARRIVAL) {
            fire(kDeviceArrived);
            fire(kDeviceArrivedLate);
        } else if (wParam == DBT_DEVICEREMOVECOMPLETE) {
            fire(kDeviceRemoved);
            fire(kDeviceRemovedLate);
        }
        return;
    default:
        if (message >= kFirstApplicationMessage && message <= kLastApplicationMessage)
            fire(kApplicationMessage);
        return;
    }
}

void App::translateWinEvent(DWORD event, HWND window, LONG objectId, LONG childId, DWORD eventThread, DWORD eventTime)
{
    if (!window || !m_product)
        return;
    WinEventsHookArgs args(window, objectId, childId, eventThread, eventTime);
    auto fire = [&](int id) { m_product->fireSystemEvent(id, &args); };
    switch (event) {
    case EVENT_SYSTEM_FOREGROUND:
        fire(kForegroundChanged);
        return;
    case EVENT_OBJECT_DESTROY:
        if (IsWindow(window) && IsWindowVisible(window))
            fire(kWindowDestroyed);
        return;
    case EVENT_OBJECT_CREATE:
        fire(kWindowCreated);
        return;
    case EVENT_OBJECT_LOCATIONCHANGE:
        fire(kWindowLocationChanged);
        return;
    // Measured on the events' own times (tick counts of when they happened): callbacks arrive
    // through the message loop, so the times of delivery can lie closer together or further apart.
    case EVENT_SYSTEM_MOVESIZESTART:
        m_moveSizeStartTick = eventTime;
        fire(kMoveSizeStarted);
        return;
    case EVENT_SYSTEM_MOVESIZEEND:
        if (eventTime - m_moveSizeStartTick > kShortestMoveSizeMs)
            fire(kMoveSizeEnded);
        return;
    default:
        return;
    }
}

void App::showUserInterface()
{
    ShowTintwellGui(m_hiddenWindow);
}

} // namespace VMK
