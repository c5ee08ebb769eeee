#pragma once
// The running applications the user picks from: each application once, in the order found.
// Runs on the calling thread (the application-sync plug-in's thread).
#include "AppID.h"

#include <windows.h>

#include <list>
#include <map>
#include <string>

namespace VMK {

class AppEnumerator {
public:
    AppEnumerator();
    virtual ~AppEnumerator() = default;

    // Lists the running applications anew; answers the first as next() does.
    virtual bool enumerate(AppID& first);
    // The identity at the cursor, which moves on; false at the end of the list.
    virtual bool next(AppID& out);

private:
    static BOOL CALLBACK onTopLevelWindow(HWND window, LPARAM self);
    void addWindow(HWND window);
    void addPackagedWindow(HWND window);
    void addWhenNew(const AppID& id);

    std::map<DWORD, std::wstring> processes_; // process id -> executable file name
    std::list<AppID> apps_;                   // each application once, in discovery order
    std::list<AppID>::const_iterator cursor_;
    DWORD ownProcessId_;
};

} // namespace VMK
