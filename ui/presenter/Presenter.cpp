/*
 * Routes the page's getData, setData and call to registered view models by "name.member". An
 * unknown name falls back to the view model registered as "default", then to the presenter itself,
 * whose call runs the window commands. attach binds the presenter to the dialog: it records the
 * window, makes the window thread that posted jobs run on, registers the view models and
 * subscribes to preference and broadcast events. View models reach the page through JSJob and
 * JS_VcpUpdateJob objects posted by the product's dispatcher onto that thread. While restricted,
 * only allowed names or DDC/CI clients on members that do not read DDC answer.
 */
#include "Presenter.h"

#include "CurrentProduct.h"
#include "MemberName.h"
#include "PageWindowBounds.h"
#include "JSJob.h"
#include "JS_VcpUpdateJob.h"

#include "dialog/IGui.h"
#include "dragdrop/DragDropHelper.h"
#include "viewmodels/IDdcClient.h"

#include <ActionJob_T.h>
#include <ColorUtilityServices.h>
#include <DataEventArgs.h>
#include <DebugPrint.h>
#include <IEvent.h>
#include <WindowAlpha.h>

#include <cwchar>

namespace VMK {
namespace {

// Saves of the process-wide cookies replace each other while queued.
constexpr int kSaveCookiesJobKey = 1026;
// Preference events arrive under the preference plug-in's id, and onDataEvent filters on it.
constexpr int kPreferencesPublisher = kPreferencePluginId;

std::wstring text(const wchar_t* value)
{
    return value ? std::wstring(value) : std::wstring();
}

// Case-insensitive, so "THIS.close" also reaches the presenter's own commands.
bool isThis(const std::wstring& word)
{
    return lstrcmpiW(word.c_str(), L"this") == 0;
}

// Members that post a system command to the window, as its title-bar buttons do.
struct SystemCommand {
    const wchar_t* member;
    WPARAM command;
};
// min_window and minimize both minimize. The command is posted, so it runs after the page call
// returns.
constexpr SystemCommand kSystemCommands[] = {
    {L"min_window", SC_MINIMIZE}, {L"minimize", SC_MINIMIZE}, {L"max_window", SC_MAXIMIZE},
    {L"restore_window", SC_RESTORE}, {L"close", SC_CLOSE},
};

// The window's rectangle and size, and the work area of the monitor nearest to it.
struct Placement {
    RECT window;
    RECT area;
    LONG width;
    LONG height;
};

Placement placement(HWND window)
{
    // Zero-initialized, so a failed query leaves the matching rectangle all zero.
    Placement now{};
    GetWindowRect(window, &now.window);
    MONITORINFO info{};
    info.cbSize = sizeof(info);
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    now.area = info.rcWork;
    now.width = now.window.right - now.window.left;
    now.height = now.window.bottom - now.window.top;
    return now;
}

} // namespace

// Each presenter makes its own drop target for dropped programs, the newest being the process's.
Presenter::Presenter() : m_dropTarget(CreateAppDropTarget())
{
}

// The members go in reverse order: the subscriptions first, then the cookies, the names and
// the window thread.
Presenter::~Presenter()
{
    // View models registered under several names or aliases are deleted once, because only the
    // name map is walked.
    deleteViewModels();
    // Only this presenter's own target: an earlier presenter's page keeps taking drops.
    DeleteAppDropTarget(m_dropTarget);
}

void Presenter::setAsDropTarget()
{
    m_dropTarget->setOwner(this);
}

void Presenter::setDropArea(int left, int top, int right, int bottom)
{
    m_dropTarget->setArea(left, top, right, bottom);
}

// The presenter has no data of its own: a member that no view model took answers false.
bool Presenter::getData(std::wstring, std::wstring&)
{
    return false;
}

bool Presenter::setData(std::wstring, const std::wstring&)
{
    return false;
}

bool Presenter::call(std::wstring member, const std::wstring& arguments, std::wstring& out)
{
    return runWindowCommand(member, arguments, out);
}

std::wstring Presenter::getdata(const wchar_t* name)
{
    std::wstring viewModelName;
    std::wstring member;
    // resolveViewModel never returns null, so the call needs no check.
    IViewModel* viewModel = resolveViewModel(text(name), viewModelName, member);
    std::wstring out;
    viewModel->getData(member, out);
    return out;
}

bool Presenter::setData(const wchar_t* name, const wchar_t* value)
{
    std::wstring viewModelName;
    std::wstring member;
    IViewModel* viewModel = resolveViewModel(text(name), viewModelName, member);
    return viewModel->setData(member, text(value));
}

std::wstring Presenter::call(const wchar_t* name, const wchar_t* arguments)
{
    std::wstring viewModelName;
    std::wstring member;
    IViewModel* viewModel = resolveViewModel(text(name), viewModelName, member);
    std::wstring out;
    if (!viewModel->call(member, text(arguments), out))
        out.clear();
    return out;
}

std::wstring Presenter::getCookie(const wchar_t* name)
{
    std::wstring value;
    if (!m_cookies.get(text(name), value))
        value.clear();
    return value;
}

bool Presenter::setCookie(const wchar_t* name, const wchar_t* value)
{
    // A save is queued only when set answers true; the page always gets true.
    if (m_cookies.set(text(name), text(value)))
        saveCookies();
    return true;
}

void Presenter::attach(IGui* gui)
{
    m_gui = gui;
    m_window = gui ? gui->getHwnd() : nullptr;
    // The old window thread is released before a new one is created for the new window.
    m_thread.reset();
    m_thread.reset(WindowThread::create(m_window));
    registerViewModels();
    IProduct* product = currentProduct();
    m_listener.subscribe(product, kPreferencesPublisher, static_cast<IDataEvent*>(this));
    m_listener.subscribe(product, kBroadcastPublisher, static_cast<IDataEvent*>(this));
}

void Presenter::update(const std::wstring& json)
{
    callJs(L"update_Data", json);
}

void Presenter::updateKeyed(int key1, int key2, const std::wstring& json)
{
    // Every keyed update calls "update_Data". A queued update with the same key1 is replaced by
    // the newer one, whatever its key2.
    std::shared_ptr<IVMKJob> job = std::make_shared<JS_VcpUpdateJob>(m_gui, L"update_Data",
                                                                     std::list<std::wstring>{json}, key1, key2);
    postJob(&job, nullptr);
}

void Presenter::callJs(const std::wstring& function, const std::wstring& argument)
{
    std::shared_ptr<IVMKJob> job = std::make_shared<JSJob>(m_gui, function, std::list<std::wstring>{argument});
    postJob(&job, nullptr);
}

void Presenter::setRestricted(bool restricted)
{
    // The flag is atomic because view models may switch it from any thread.
    m_restricted.store(restricted);
}

void Presenter::allowName(bool add, const std::wstring& name)
{
    if (add)
        m_allowed.insert(name);
    else
        m_allowed.erase(name);
}

bool Presenter::postJob(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token)
{
    IExecute* dispatcher = g_dispatcher;
    // The job is dropped (and logged) when there is no product, or before attach has made the
    // window thread.
    if (!dispatcher || !m_thread) {
        DebugPrint(L"[Presenter::postJob] no product or no dialog window: the page call is dropped\n");
        return false;
    }
    return dispatcher->runOnThread(m_thread.get(), job, token, 2);
}

// For "color.gamma", view model "color" answers "gamma" if it is found and may answer. Otherwise
// the whole "color.gamma" is offered as the member to "default", and failing that the presenter
// gets it, and runWindowCommand finds no match. A name without a dot, or one starting with a dot
// such as ".x", goes to "default" with the part after any dot. "this.resize" goes to the presenter
// with "resize".
IViewModel* Presenter::resolveViewModel(const std::wstring& name, std::wstring& viewModelName, std::wstring& member)
{
    const size_t dot = name.find(L'.');
    if (dot == std::wstring::npos) {
        viewModelName.clear();
        member = name;
    } else {
        viewModelName = name.substr(0, dot);
        member = name.substr(dot + 1);
        if (IViewModel* found = findViewModel(viewModelName, member))
            return found;
        if (!viewModelName.empty())
            member = name;
    }
    if (IViewModel* fallback = findViewModel(L"default", member))
        return fallback;
    return this;
}

// The name is cut at its first dot again, so a dotted name looks up only its first part. "this"
// always answers, even while restricted. A direct registration wins over an alias of the same
// name. A view model that may not answer this member yields null, the same as no match.
IViewModel* Presenter::findViewModel(const std::wstring& name, const std::wstring& member)
{
    const std::wstring viewModelName = name.substr(0, name.find(L'.'));
    if (isThis(viewModelName))
        return this;
    IViewModel* found = nullptr;
    if (auto entry = m_viewModels.find(viewModelName); entry != m_viewModels.end())
        found = entry->second;
    else if (auto alias = m_aliases.find(viewModelName); alias != m_aliases.end())
        found = alias->second;
    if (found && !isAnswerable(viewModelName, found, member))
        return nullptr;
    return found;
}

bool Presenter::isAnswerable(const std::wstring& viewModelName, IViewModel* viewModel, const std::wstring& member)
{
    // Unrestricted, or an allowed name, always answers. Otherwise only a DDC/CI client answers,
    // and only for members it says do not read DDC. Names registered without DDC are put in the
    // allow set by registerViewModel.
    if (!m_restricted.load() || m_allowed.contains(viewModelName))
        return true;
    auto* client = dynamic_cast<IDdcClient*>(viewModel);
    return client && !client->readsDdc(member);
}

void Presenter::deleteViewModels()
{
    std::map<std::wstring, IViewModel*> doomed;
    // Swapping the map out empties m_viewModels before any view model is deleted, so lookups made
    // meanwhile find nothing, and a second call deletes nothing.
    doomed.swap(m_viewModels);
    // Aliases of deleted view models would point nowhere, and a name registered again may
    // belong to a view model that needs the DDC/CI plug-in.
    m_aliases.clear();
    m_allowed.clear();
    for (auto& [name, viewModel] : doomed)
        delete viewModel;
}

void Presenter::registerViewModel(const std::wstring& name, IViewModel* viewModel,
                                  const std::list<std::wstring>& aliases)
{
    // The presenter takes ownership: a duplicate name deletes the new view model, and its aliases
    // are not registered.
    if (!m_viewModels.emplace(name, viewModel).second) {
        delete viewModel;
        return;
    }
    // A view model that never calls the DDC/CI plug-in answers while it enumerates.
    const bool withoutDdc = dynamic_cast<IDdcClient*>(viewModel) == nullptr;
    if (withoutDdc)
        m_allowed.insert(name);
    for (const std::wstring& alias : aliases) {
        // An alias already in use is repointed to this view model.
        m_aliases[alias] = viewModel;
        if (withoutDdc)
            m_allowed.insert(alias);
    }
}

// The save runs through the dispatcher's worker rather than the dialog's thread; with no product
// nothing is saved.
void Presenter::saveCookies()
{
    IExecute* dispatcher = g_dispatcher;
    if (!dispatcher)
        return;
    std::shared_ptr<IVMKJob> job = std::make_shared<ActionJob_T<bool>>(kSaveCookiesJobKey, &SaveGlobalCookies);
    dispatcher->runOnWorker(&job, nullptr, 0);
}

void Presenter::onDataEvent(int id, DataEventArgs* args)
{
    // Every other publisher, including broadcasts, and every other key are ignored here;
    // HtmlPresenter takes the "js_" broadcasts before calling this.
    if (id != kPreferencesPublisher || !args)
        return;
    if (args->key == L"always_on_top")
        applyAlwaysOnTop();
    else if (args->key == L"transparency")
        applyTransparency();
}

void Presenter::applyAlwaysOnTop()
{
    auto* preferences = currentPlugin<IPreference>(kPreferencePluginId);
    // Does nothing without the preference plug-in or once the window is gone.
    if (!preferences || !IsWindow(m_window))
        return;
    SetWindowPos(m_window, preferences->getAlwaysOnTop() ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE);
}

void Presenter::applyTransparency()
{
    auto* preferences = currentPlugin<IPreference>(kPreferencePluginId);
    if (!preferences || !IsWindow(m_window))
        return;
    SetWindowAlpha(m_window, preferences->getTransparency());
}

bool Presenter::runWindowCommand(const std::wstring& member, const std::wstring& arguments, std::wstring& out)
{
    const wchar_t* args = arguments.c_str();
    if (isMember(member, L"set_dragdrop_area")) {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        std::swscanf(args, L"%d,%d,%d,%d", &left, &top, &right, &bottom);
        setDropArea(left, top, right, bottom);
        return true;
    }
    if (isMember(member, L"hook_dragdrop_handler")) {
        // The page passes a window handle as a decimal number. 0, or text that is not a number,
        // means the dialog's own window. The drop target goes on the innermost child
        // GetInnermostChild finds; if none is found, nothing is registered.
        const HWND given = reinterpret_cast<HWND>(static_cast<uintptr_t>(std::wcstoul(args, nullptr, 10)));
        const HWND window = GetInnermostChild(given ? given : m_window);
        if (window)
            m_dropTarget->registerOn(window);
        return true;
    }
    // Accepted and ignored, so the page sees success.
    if (isMember(member, L"show_help"))
        return true;
    for (const SystemCommand& command : kSystemCommands) {
        if (isMember(member, command.member)) {
            PostMessageW(m_window, WM_SYSCOMMAND, command.command, 0);
            return true;
        }
    }
    // Sets the window's outer size with no zoom applied. Numbers the text lacks stay 0, and each
    // side is kept within the virtual screen.
    if (isMember(member, L"resize")) {
        unsigned width = 0;
        unsigned height = 0;
        std::swscanf(args, L"%u,%u", &width, &height);
        const SIZE size = pageWindowSize(width, height);
        SetWindowPos(m_window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        return true;
    }
    if (isMember(member, L"show") || isMember(member, L"hide")) {
        ShowWindow(m_window, isMember(member, L"show") ? SW_SHOW : SW_HIDE);
        return true;
    }
    // 0,0 keeps the current size. The place is still kept so that at least a pixel stays on the
    // desktop: on a virtual screen starting at 0, x -5000 for a 400-wide window becomes -399.
    if (isMember(member, L"set_pos")) {
        int x = 0;
        int y = 0;
        unsigned width = 0;
        unsigned height = 0;
        std::swscanf(args, L"%d,%d,%u,%u", &x, &y, &width, &height);
        const bool keepSize = width == 0 && height == 0;
        RECT now{};
        GetWindowRect(m_window, &now);
        const SIZE size = keepSize ? SIZE{now.right - now.left, now.bottom - now.top} : pageWindowSize(width, height);
        const POINT place = pageWindowPlace(x, y, size);
        SetWindowPos(m_window, nullptr, place.x, place.y, size.cx, size.cy,
                     SWP_NOZORDER | (keepSize ? SWP_NOSIZE : 0));
        return true;
    }
    if (isMember(member, L"center")) {
        centerOnWorkArea();
        return true;
    }
    if (isMember(member, L"adjust_pos")) {
        keepInWorkArea();
        return true;
    }
    // Unlike getCookie, this answers false when the cookie is unset, and the page-facing call then
    // turns that into an empty text.
    if (isMember(member, L"getcookie")) {
        out.clear();
        return m_cookies.get(arguments, out);
    }
    // The whole argument text becomes the event key, so "js_refresh,1" reaches presenters
    // subscribed in attach as a page call of "js_refresh" with "1".
    if (isMember(member, L"broadcast")) {
        if (IProduct* product = currentProduct()) {
            DataEventArgs broadcast(arguments);
            product->fireDataEvent(kBroadcastPublisher, &broadcast);
        }
        return true;
    }
    if (isMember(member, L"is_uwp")) {
        // Always "0".
        out = L"0";
        return true;
    }
    return false;
}

// Centers the window on the nearest monitor's work area. A window larger than the area is pinned
// to the area's top-left instead: with an area from 0 to 1920 and a width of 2000, x comes out as
// -40 and is raised to 0.
void Presenter::centerOnWorkArea()
{
    const auto [window, area, width, height] = placement(m_window);
    LONG x = (area.left + area.right - width) / 2;
    LONG y = (area.top + area.bottom - height) / 2;
    if (x < area.left)
        x = area.left;
    if (y < area.top)
        y = area.top;
    SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Each axis is handled on its own. A window larger than the area, or past its left or top edge,
// goes to that edge; one past the right or bottom edge is pulled back in. With the area's right at
// 1920, a window from 1800 to 2100 (width 300) moves to x 1620.
void Presenter::keepInWorkArea()
{
    const auto [window, area, width, height] = placement(m_window);
    LONG x = window.left;
    LONG y = window.top;
    bool xChanged = true;
    if (width > area.right - area.left || window.left < area.left)
        x = area.left;
    else if (window.right > area.right)
        x = area.right - width;
    else
        xChanged = false;
    if (height > area.bottom - area.top || window.top < area.top)
        y = area.top;
    else if (window.bottom > area.bottom)
        y = area.bottom - height;
    else if (!xChanged)
        return;
    SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

} // namespace VMK
