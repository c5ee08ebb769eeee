#pragma once
// Routes the page's names to view models and queues the view models' page calls on the
// dialog's window thread. A name is split at its first dot into view-model name and member;
// "this" (any case) is the presenter itself; a name no view model takes goes whole to
// "default", and failing that to the presenter. While the DDC/CI plug-in enumerates, routing
// is restricted: only view models without DDC/CI access (the allow set) and the members of
// DDC/CI clients that do not touch the plug-in answer.
//
// Page calls, window commands and posted jobs run on the dialog's thread; data events may come
// on any thread and only post work or act on the window through the system.
#include "IBasicPresenter.h"
#include "IPresenter.h"

#include "cookies/Cookies.h"

#include <EventListener.h>
#include <IDataEvent.h>
#include <ISystemEvent.h>
#include <LockedSet.h>
#include <UiServices.h>
#include <WindowThread.h>

#include <windows.h>

#include <atomic>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace VMK {

class DragDropHelper;
class IZoomHelper;

class Presenter : public IPresenter,
                  public IPresenter2,
                  public IBasicPresenter,
                  public ISystemEvent,
                  public IDataEvent {
public:
    Presenter();
    ~Presenter() override;
    Presenter(const Presenter&) = delete;
    Presenter& operator=(const Presenter&) = delete;

    // IViewModel: the presenter's own members ("this." names). getData and setData answer
    // false; call runs the window commands, cookies and broadcasts.
    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;

    // IPresenter
    std::wstring getdata(const wchar_t* name) override;
    bool setData(const wchar_t* name, const wchar_t* value) override;
    std::wstring call(const wchar_t* name, const wchar_t* arguments) override;
    std::wstring getCookie(const wchar_t* name) override;
    bool setCookie(const wchar_t* name, const wchar_t* value) override;
    void attach(IGui* gui) override;
    IGui* getGui() override { return m_gui; }

    // IBasicPresenter
    void update(const std::wstring& json) override;
    void updateKeyed(int key1, int key2, const std::wstring& json) override;
    void callJs(const std::wstring& function, const std::wstring& argument) override;
    // Any thread (the DDC/CI plug-in's events come on its own).
    void setRestricted(bool restricted) override;
    void allowName(bool add, const std::wstring& name) override;

    // IPresenter2: queues the job on the dialog's window thread (priority queue, never inline).
    bool postJob(std::shared_ptr<IVMKJob>* job, std::shared_ptr<WorkOperation>* token) override;

    // A window message the dialog pre-translates; nonzero consumes it.
    virtual int handleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void setZoomHelper(IZoomHelper* helper) = 0;
    virtual IZoomHelper* getZoomHelper() = 0;

    // The view model that answers `name`, with the view-model name and member it gets.
    IViewModel* resolveViewModel(const std::wstring& name, std::wstring& viewModelName, std::wstring& member);
    // The view model registered (or aliased) under the text before the first dot; the
    // presenter for "this"; null when none, or when restriction holds it back for `member`.
    IViewModel* findViewModel(const std::wstring& name, const std::wstring& member = L"");
    // Deletes every registered view model with its aliases and allowed names.
    void deleteViewModels();
    virtual void registerViewModels() = 0;
    // Adds a view model (owned from now on) under `name`, reachable also under `aliases`; a
    // name already taken keeps its first view model and the new one is deleted. The names of a
    // view model that is no DDC/CI client join the allow set.
    void registerViewModel(const std::wstring& name, IViewModel* viewModel,
                           const std::list<std::wstring>& aliases = {});
    // Queues a save of the process-wide cookies on the product's worker; a queued save is
    // replaced by the newer one.
    void saveCookies();
    bool isRestricted() const noexcept { return m_restricted.load(); }

    // The drop target of dropped programs reports to this presenter (nothing calls this today).
    void setAsDropTarget();
    // Whether an owned drop target may take a drop now.
    virtual bool isDropAllowed() { return true; }
    // First refusal of dropped files and their icons (which become the presenter's when taken).
    virtual bool onFilesDropped(const std::list<std::wstring>&, const std::map<std::wstring, HICON>&) { return false; }
    // Whether a dropped file that is neither a program nor a packaged application is taken.
    virtual bool acceptDroppedFile(const std::wstring&) { return false; }

    // IDataEvent: preferences (4) and page broadcasts (-2).
    void onDataEvent(int id, DataEventArgs* args) override;
    void onDataEvent2(int, DataEventArgs*) override {}
    void onSystemEvent(int, SystemEventArgs*) override {}

protected:
    // The publisher of the data events by which presenters relay a page's broadcast to each other.
    static constexpr int kBroadcastPublisher = -2;

    HWND window() const noexcept { return m_window; }
    // The drop area of "set_dragdrop_area", in the window's pixels.
    virtual void setDropArea(int left, int top, int right, int bottom);
    EventListener& listener() noexcept { return m_listener; }
    Cookies& cookies() noexcept { return m_cookies; }

private:
    // Whether a view model found under `viewModelName` may answer `member` now.
    bool isAnswerable(const std::wstring& viewModelName, IViewModel* viewModel, const std::wstring& member);
    void applyAlwaysOnTop();
    void applyTransparency();
    // The window commands of the presenter's own member table.
    bool runWindowCommand(const std::wstring& member, const std::wstring& arguments, std::wstring& out);
    void centerOnWorkArea();
    void keepInWorkArea();

    DragDropHelper* const m_dropTarget;                   // this presenter's drop target, owned
    IGui* m_gui = nullptr;                                // the dialog, not owned
    HWND m_window = nullptr;                              // the dialog's window
    std::unique_ptr<WindowThread> m_thread;               // runs every page job on the dialog's thread
    std::map<std::wstring, IViewModel*> m_viewModels;     // owned, by name (exact)
    std::map<std::wstring, IViewModel*> m_aliases;        // further names of registered view models
    std::atomic<bool> m_restricted{false};                // set on the DDC/CI thread, read on the dialog's
    LockedSet<std::wstring> m_allowed;                    // names that answer while restricted
    Cookies m_cookies;                                    // the page's cookies
    EventListener m_listener;                             // the presenter's subscriptions
};

} // namespace VMK
