#pragma once
// The action engine of application sync: what it does to the displays for an application. Names
// of actions come in their internal (English) form and are shown through translate().
#include <windows.h>

#include <list>
#include <string>

namespace VMK {

class AppID;

class IAppSyncAction {
public:
    virtual ~IAppSyncAction() = default;
    virtual void init() = 0;
    // Sets the named mode on the display; false when nothing was written.
    virtual bool apply(int display, const std::wstring& name) = 0;
    // The list form for the identity's path (its executable name when it has none).
    virtual bool applyToDisplays(std::list<int> displays, const AppID& id) = 0;
    // Each display gets the action stored for the application in its context; true when any
    // display was written.
    virtual bool apply(std::list<int> displays, const std::wstring& key) = 0;
    // The internal name of the display's current mode.
    virtual bool getAction(int display, std::wstring& out) = 0;
    // The internal names the display offers, in ascending mode value.
    virtual bool getActionValues(int display, std::list<std::wstring>& out) = 0;
    // The same names, translated.
    virtual bool getActions(int display, std::list<std::wstring>& out) = 0;
    // The legacy file's action names by index; "No change" beyond them. Answers the buffer.
    virtual wchar_t* getActionNameAt(unsigned index, wchar_t* buffer, size_t capacity) = 0;
    // Drops the translations and reads them again from the language library.
    virtual void clearNames() = 0;
    virtual void translate(std::wstring& name) = 0;
    virtual void untranslate(std::wstring& name) = 0;
    // Applies the restore action on every active display; the argument is not used.
    virtual bool restoreAll(int unused) = 0;
    virtual std::wstring getRestoreAction(int unused) = 0;
    virtual bool setRestoreAction(int unused, const std::wstring& name) = 0;
};

} // namespace VMK
