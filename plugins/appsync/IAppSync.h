#pragma once
// The application-sync plug-in (id 0) as its clients see it. The operations that the identity
// helpers call; the plug-in's issue adds the rest.
#include "AppTuningRecord.h"

namespace VMK {

class AppID;
class IAppSyncAction;

class IAppSync {
public:
    virtual ~IAppSync() = default;
    // Whether leaving an application for the desktop restores the desktop action.
    virtual bool isRestoreEnabled() = 0;
    // Whether the identity is explorer's desktop window ("Progman" or "WorkerW").
    virtual bool isDesktopWindow(const AppID& id) = 0;
    // Copies the stored record of the application; true when it carries a colour mode.
    virtual bool lookupAppRecord(const AppID& id, AppTuningRecord* out) = 0;
    // The action engine; null without one.
    virtual IAppSyncAction* getAction() = 0;
};

} // namespace VMK
