#pragma once
// The brand's action engine: sets a display's colour mode (VCP 0xDC) by its internal name through
// the DDC/CI plug-in, remembers the mode each display holds, restores the user's desktop mode and
// tells the user of each change in the notification area.
//
// Threads: apply, restoreAll and the lookups on the application-sync plug-in's thread;
// onVcpChanged on the thread that fires the DDC/CI plug-in's events; getActions and the restore
// action's operations on the main thread. Every map has its own lock and no two are held at once.
#include "AppSyncAction.h"
#include "IAppSyncAction_TAVO.h"

#include <IDdc.h>
#include <IStorage.h>

#include <atomic>

namespace VMK {

class AppSyncAction_TAVO : public AppSyncAction, public IAppSyncAction_TAVO {
public:
    explicit AppSyncAction_TAVO(IProduct* product);
    ~AppSyncAction_TAVO() override;
    AppSyncAction_TAVO(const AppSyncAction_TAVO&) = delete;
    AppSyncAction_TAVO& operator=(const AppSyncAction_TAVO&) = delete;

    void init() override;
    bool apply(int display, const std::wstring& name) override;
    bool apply(std::list<int> displays, const std::wstring& key) override;
    bool getAction(int display, std::wstring& out) override;
    bool getActionValues(int display, std::list<std::wstring>& out) override;
    bool getActions(int display, std::list<std::wstring>& out) override;
    wchar_t* getActionNameAt(unsigned index, wchar_t* buffer, size_t capacity) override;
    bool restoreAll(int unused) override;
    std::wstring getRestoreAction(int unused) override;
    bool setRestoreAction(int unused, const std::wstring& name) override;
    void reloadNames() override;
    // Family 1 puts the gaming modes and names in force, any other the commercial ones.
    virtual void selectModeTable(int family);
    // The restore action's internal name.
    virtual std::wstring getRawRestoreAction(int unused);

    void onVcpChanged(int display, int code, int value) override;

private:
    IDdc* ddc();
    IStorage* storage() const;
    // The key of the display's recorded mode: its identity and its id, so that two monitors of
    // one model without serial numbers keep a mode each. Empty for an unknown display.
    std::wstring displayKey(int display);
    void showChange(const std::wstring& oldName, const std::wstring& newName);

    CRITICAL_SECTION m_restoreLock;
    std::wstring m_restoreAction = L"Racing";             // guarded by m_restoreLock
    std::atomic<IDdc*> m_ddc{nullptr};
    LockedMap<int, std::wstring> m_currentModes;          // the family in force
    LockedMap<int, std::wstring> m_gamingModes;
    LockedMap<int, std::wstring> m_commercialModes;
    LockedMap<std::wstring, std::wstring> m_gamingNames;  // internal name -> display text
    LockedMap<std::wstring, std::wstring> m_commercialNames;
    LockedMap<std::wstring, std::wstring> m_displayActions; // displayKey -> internal name
};

} // namespace VMK
