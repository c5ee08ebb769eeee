#pragma once
// The "appsync" view model: application sync for the pages. The on/off and restore switches,
// the restore action, the list of synchronised applications as the configuration text, refresh
// from the running programs, adding a program through the Open dialog, removing one, changing
// its action and the user filter. The whole list goes to the page whenever the plug-in says
// its settings changed, and once, with the ready notice, when the plug-in first runs.
//
// Without plug-in 0 every member answers false and no notice goes to the page.
#include "ViewModelBase.h"

#include <AppTuningRecord.h>
#include <MapLock.h>

#include <atomic>
#include <list>
#include <string>
#include <vector>

namespace VMK {

class IAppSync;
class JsonHelper;
class SettingRefusedArgs;
class IExecute;
class IPlugin;
class IProduct;
class IStorage;

class AppSyncVM : public ViewModelBase {
public:
    explicit AppSyncVM(IBasicPresenter* presenter);
    // Leaves the bus first: the notices arrive on the plug-in's thread and must not reach a
    // half-destroyed view model.
    ~AppSyncVM() override;

    // Takes plug-in 0 and the storage (the icon folder's root), subscribes to plug-in 0's data
    // and plug-in events.
    virtual void init(IProduct* product, IStorage* storage);

    bool getData(std::wstring member, std::wstring& out) override;
    bool setData(std::wstring member, const std::wstring& value) override;
    bool call(std::wstring member, const std::wstring& arguments, std::wstring& out) override;

    // The page's "appsync.config" text of the display's list; false without the plug-in.
    virtual bool buildConfigJson(int display, std::wstring& out);

    void onDataEvent(int publisher, DataEventArgs* args) override;
    void onPluginEvent(int pluginId, int state) override;

protected:
    IAppSync* appSync() const noexcept { return m_appSync; }
    IPlugin* plugin() const noexcept { return m_plugin; }
    IStorage* storage() const noexcept { return m_storage; }
    // The stored applications as the user reads them.
    std::vector<AppTuningRecord> displayRecords();
    // The entries of a "presets" array: each quoted on its own line after two tabs, a comma
    // after all but the last.
    static std::wstring presetLines(const std::list<std::wstring>& names);
    // Sends the configuration text of the current display to the page.
    void sendConfig();
    // Marks the ready notice as sent (or not to be sent); true when it was not yet.
    bool takeReady() { return !m_ready.exchange(true); }

private:
    bool setAction(const std::wstring& argument);
    // The user's switch; the page reads back what it became.
    void switchTo(bool on);
    // A switch or choice the settings did not keep, told under the page's setting.
    void tellSettingRefused(const SettingRefusedArgs& refused);
    // The plug-in's save outcomes and its "taken as listed" answer as the page's notices; the
    // last save outcome is kept for a page that opens later ("appsync.save"), which also says
    // whether the list's file could not be read ("list_held"), and whether the filter's could
    // not ("filter_held": a refresh adds nothing until it is read).
    bool tellSaveNotice(DataEventArgs* args);
    void fillSaveNotice(JsonHelper& json);
    bool removeApp(const std::wstring& argument);
    // The Open dialog's program added, on the dialog's thread after the page call returned.
    void browse();

    IProduct* m_product = nullptr;  // not owned
    IPlugin* m_plugin = nullptr;    // plug-in 0, not owned
    IAppSync* m_appSync = nullptr;  // its application-sync face
    IStorage* m_storage = nullptr;  // not owned
    std::atomic<bool> m_ready{false};
    MapLock m_saveLock;
    // The last save outcome: 1 saved, 0 not; waiting for a held file (1 kept beside it, 2 in
    // memory only); the refusal's reason.
    int m_saved = 1;
    int m_waiting = 0;
    std::wstring m_refusal;
};

} // namespace VMK
