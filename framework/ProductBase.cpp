#include "ProductBase.h"

#include "ActionJob_T.h"
#include "IApp.h"
#include "IPlugin.h"
#include "PlugInBase.h"
#include "SystemEventId.h"
#include "UiServices.h"
#include "WmNotificationArgs.h"

#include <process.h>

#include <cstdarg>

namespace VMK {

IExecute* g_dispatcher = nullptr;

namespace {

// The worker's patience at shut-down.
constexpr int kWorkerStopMs = 2000;
// The longest text log() formats, in characters.
constexpr size_t kLogLength = 4096;

bool isStopping(int state)
{
    return state == kProductStopping || state == kProductStopped;
}

} // namespace

ProductBase::ProductBase(IApp* app, PluginFactoryMaker displaysBuilder)
    : m_app(app), m_displaysBuilder(std::move(displaysBuilder)), m_timers(std::make_shared<TimerTable>())
{
}

ProductBase::~ProductBase()
{
    const int state = m_state.load();
    if (state == kProductInitialising || state == kProductRunning) {
        ProductBase::terminate();
    }
    if (g_dispatcher == this) {
        g_dispatcher = nullptr;
    }
}

int ProductBase::getState()
{
    return m_state.load();
}

std::wstring ProductBase::getServiceName(int)
{
    return {};
}

void ProductBase::fireSystemEvent(int id, SystemEventArgs* args)
{
    if (isStopping(m_state.load()) || !m_bus) {
        return;
    }
    if (id == kTimer) {
        if (auto* message = dynamic_cast<WmNotificationArgs*>(args)) {
            runTimer(static_cast<UINT>(message->wParam));
        }
        return;
    }
    m_bus->onSystemEvent(id, args);
}

void ProductBase::fireDataEvent(int id, DataEventArgs* args)
{
    if (isStopping(m_state.load()) || !m_bus) {
        return;
    }
    m_bus->onDataEvent(id, args);
}

void ProductBase::fireDataEvent2(int id, DataEventArgs* args)
{
    if (isStopping(m_state.load()) || !m_bus) {
        return;
    }
    m_bus->onDataEvent2(id, args);
}

void ProductBase::firePluginEvent(int pluginId, int state)
{
    if (m_bus) {
        m_bus->onPluginEvent(pluginId, state);
    }
}

void ProductBase::setPresenter(Object* presenter)
{
    MapLock::Guard guard(m_presenterLock);
    m_presenter = dynamic_cast<IPresenter2*>(presenter);
}

void ProductBase::clearPresenter()
{
    MapLock::Guard guard(m_presenterLock);
    m_presenter = nullptr;
}

bool ProductBase::registerHotkey(int id, UINT modifiers, UINT virtualKey)
{
    HWND window = hiddenWindow();
    if (m_hotkeys.remove(id) && !UnregisterHotKey(window, id)) {
        OutputDebugStringW(L"VMK: a hotkey could not be unregistered before registering it again\n");
    }
    if (!RegisterHotKey(window, id, modifiers, virtualKey)) {
        return false;
    }
    m_hotkeys.append(id);
    return true;
}

bool ProductBase::unregisterHotkey(int id)
{
    if (!UnregisterHotKey(hiddenWindow(), id)) {
        return false;
    }
    m_hotkeys.remove(id);
    return true;
}

void ProductBase::log(const wchar_t* format, ...)
{
    if (!format) {
        return;
    }
    wchar_t text[kLogLength];
    va_list arguments;
    va_start(arguments, format);
    _vsnwprintf_s(text, kLogLength, _TRUNCATE, format, arguments);
    va_end(arguments);
}

IApp* ProductBase::getApp()
{
    return m_app;
}

void ProductBase::addListener(int kind, int id, IEvent* handler)
{
    if (isStopping(m_state.load()) || !handler || !m_bus) {
        return;
    }
    m_bus->addListener(kind, id, handler);
}

void ProductBase::removeListener(int kind, int id, IEvent* handler)
{
    if (m_bus) {
        m_bus->removeListener(kind, id, handler);
    }
}

void ProductBase::initialize()
{
    m_state.store(kProductInitialising);
    g_dispatcher = this;
    m_locator = std::make_unique<ServiceLocator>(m_app, this);
    m_bus = std::make_unique<EventAggregator>();
    if (m_displaysBuilder) {
        m_locator->registerFactory(kDisplaysPluginId, m_displaysBuilder());
    }
    if (!worker()) {
        std::shared_ptr<VMKThread> created(VMKThread::create());
        if (!created) {
            OutputDebugStringW(L"VMK: the product's worker thread could not be started\n");
        }
        MapLock::Guard guard(m_threadLock);
        m_worker = created;
    }
    if (!uiThread()) {
        HWND window = hiddenWindow();
        if (window && IsWindow(window)) {
            std::shared_ptr<WindowThread> created(WindowThread::create(window));
            MapLock::Guard guard(m_threadLock);
            m_uiThread = created;
        }
    }
    std::shared_ptr<IVMKJob> loadCookies = std::make_shared<ActionJob_T<bool>>(0, &LoadGlobalCookies);
    runOnWorker(&loadCookies, nullptr, IVMKThread::kPostPriority);
    m_state.store(kProductRunning);
}

void ProductBase::terminate()
{
    const int previous = m_state.exchange(kProductStopping);
    if (isStopping(previous)) {
        m_state.store(previous);
        return;
    }
    std::shared_ptr<IVMKJob> saveCookies = std::make_shared<ActionJob_T<bool>>(0, &SaveGlobalCookies);
    runOnWorker(&saveCookies, nullptr, IVMKThread::kPostPriority);
    if (m_bus) {
        m_bus->clearDataListeners();
        m_bus->clearSystemListeners();
    }
    const std::map<int, IPlugin*> plugins = m_locator ? m_locator->livePlugins() : std::map<int, IPlugin*>();
    stopPlugins(plugins);
    // The worker may still hold member-function jobs of the plug-ins: it ends (running the
    // priority jobs queued before, the cookie save among them, and cancelling the rest) before
    // any plug-in is deleted.
    stopWorker();
    for (const auto& [id, plugin] : plugins) {
        delete plugin;
    }
    if (m_locator) {
        m_locator->forgetPlugins();
    }
    if (m_bus) {
        m_bus->clearPluginListeners();
    }
    unregisterHotkeys();
    std::shared_ptr<WindowThread> window;
    {
        MapLock::Guard guard(m_threadLock);
        window.swap(m_uiThread);
    }
    window.reset();
    m_state.store(kProductStopped);
}

void ProductBase::stopPlugins(const std::map<int, IPlugin*>& plugins)
{
    for (const auto& [id, plugin] : plugins) {
        if (auto* base = dynamic_cast<PlugInBase*>(plugin)) {
            base->stop();
        } else {
            plugin->shutdown();
        }
    }
}

void ProductBase::stopWorker()
{
    std::shared_ptr<VMKThread> stopped;
    {
        MapLock::Guard guard(m_threadLock);
        stopped.swap(m_worker);
    }
    if (stopped) {
        stopped->stop(kWorkerStopMs);
    }
}

void ProductBase::unregisterHotkeys()
{
    HWND window = hiddenWindow();
    if (!window || !IsWindow(window)) {
        return;
    }
    for (int id : m_hotkeys.takeAll()) {
        if (!UnregisterHotKey(window, id)) {
            OutputDebugStringW(L"VMK: a hotkey could not be unregistered at shut-down\n");
        }
    }
}

HWND ProductBase::hiddenWindow()
{
    INT_PTR value = 0;
    if (!m_app || !m_app->getValue(IApp::kHiddenWindow, &value)) {
        return nullptr;
    }
    return reinterpret_cast<HWND>(value);
}

std::shared_ptr<VMKThread> ProductBase::worker() const
{
    MapLock::Guard guard(m_threadLock);
    return m_worker;
}

std::shared_ptr<WindowThread> ProductBase::uiThread() const
{
    MapLock::Guard guard(m_threadLock);
    return m_uiThread;
}

bool ProductBase::post(IVMKThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token,
                       int mode)
{
    if (!thread || !job || !*job) {
        return false;
    }
    Delegate delegate(*job);
    std::shared_ptr<WorkOperation> posted;
    thread->post(mode, &delegate, &posted);
    if (!posted) {
        return false;
    }
    if (token) {
        *token = posted;
    }
    return true;
}

bool ProductBase::runOnUiThread(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode)
{
    {
        MapLock::Guard guard(m_presenterLock);
        if (m_presenter) {
            return m_presenter->postJob(job, token);
        }
    }
    std::shared_ptr<WindowThread> window = uiThread();
    return post(window.get(), job, token, mode);
}

bool ProductBase::runOnWorker(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token, int mode)
{
    std::shared_ptr<VMKThread> thread = worker();
    return post(thread.get(), job, token, mode);
}

bool ProductBase::runOnThread(IVMKThread* thread, std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token,
                              int mode)
{
    if (!thread) {
        return runOnWorker(job, token, mode);
    }
    return post(thread, job, token, mode);
}

bool ProductBase::runDetached(std::shared_ptr<IVMKJob>* job)
{
    if (!job || !*job) {
        return false;
    }
    auto* delegate = new Delegate(*job);
    const uintptr_t thread = _beginthreadex(nullptr, 0, &ProductBase::detachedMain, delegate, 0, nullptr);
    if (thread == 0) {
        delete delegate;
        return false;
    }
    CloseHandle(reinterpret_cast<HANDLE>(thread));
    return true;
}

unsigned __stdcall ProductBase::detachedMain(void* delegate)
{
    auto* owned = static_cast<Delegate*>(delegate);
    owned->invoke(nullptr);
    delete owned;
    return 0;
}

bool ProductBase::startTimer(UINT timerId, UINT intervalMs, bool repeat, std::shared_ptr<IVMKJob>* job,
                             TimerToken* token)
{
    HWND window = hiddenWindow();
    if (!window || !job || !*job) {
        return false;
    }
    std::shared_ptr<TimerJob> timer = m_timers->add(window, timerId, intervalMs, repeat, *job);
    if (!timer) {
        return false;
    }
    if (token) {
        *token = TimerToken(timer);
    }
    // Set: a short one-shot may already have fired and ended by now, and it started all the same.
    return true;
}

IPlugin* ProductBase::findPlugin(int id)
{
    return m_locator ? m_locator->findPlugin(id) : nullptr;
}

bool ProductBase::withPresenter(Object* presenter, const std::function<void(IPresenter2*)>& function)
{
    MapLock::Guard guard(m_presenterLock);
    if (!m_presenter || !function || dynamic_cast<IPresenter2*>(presenter) != m_presenter) {
        return false;
    }
    function(m_presenter);
    return true;
}

void ProductBase::runTimer(UINT id)
{
    std::shared_ptr<TimerJob> timer = m_timers->fire(id);
    if (timer && timer->job()) {
        timer->job()->run(nullptr);
    }
}

} // namespace VMK
