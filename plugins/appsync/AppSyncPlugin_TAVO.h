#pragma once
// The brand's application-sync plug-in, the one the program builds for id 0: a context of
// actions per application-key monitor, the brand's colour-mode tables, the user's filter of
// removed applications, and the monitors' reports of their colour mode.
#include "AppSyncPlugin.h"
#include "IAppSync_Tavo.h"

namespace VMK {

class AppSyncPlugin_TAVO : public AppSyncPlugin, public IAppSyncSaveControl, public IAppSync_Tavo {
public:
    explicit AppSyncPlugin_TAVO(IProduct* product);
    ~AppSyncPlugin_TAVO() override;

    void onDataEvent(int id, DataEventArgs* args) override;
    bool addAppByPath(const std::wstring& path) override;
    bool getActions(int display, std::list<std::wstring>& out) override;
    void requestSave() override;
    void setSave(bool save) override { m_save = save; }
    void selectModeTable(int family) override;

protected:
    IAppSyncAction* createAction() override;
    // Icons named by display name; a packaged application's logo in place of its window's icon.
    void exportIcons(const AppTuningRecord* records, int count) override;
    void start() override;
    void buildSystemList() override;
    void onAppRemoved(const AppID& id) override;
    virtual void readRestoreSettings();
    // Loads the context of every application-key monitor once the DDC/CI plug-in is ready.
    virtual void loadDisplayContexts();
    virtual void noteApp(AppID) {}

private:
    void postOwn(int key, void (AppSyncPlugin_TAVO::*function)());

    std::atomic<bool> m_save{false};
};

} // namespace VMK
