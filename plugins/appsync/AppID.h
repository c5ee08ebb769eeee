#pragma once
// The identity of one application as application sync sees it: a desktop program by its
// executable path, a window of a generic host process ("dllhost.exe", "rundll32.exe") by its
// title, or a packaged application by its package. "($WinDir)" in a path stands for the
// Windows folder; a field holding "($*)" takes no part in matching.
//
// compare() answers whether two identities are the same application, which is not a
// transitive relation (a bare "tool.exe" is the same as two differently named programs of
// that name). Containers of identities are therefore ordered by AppIDKeyOrder, and "is this
// application among them" is a walk with compare() == 0 (FindSameApp).
#include "AppInfo.h"

#include <windows.h>

#include <list>
#include <string>

namespace VMK {

class AppID {
public:
    AppID();
    AppID(const AppID& other);
    AppID& operator=(const AppID& other);
    AppID(const std::wstring& path, const std::wstring& name, const std::wstring& folder, int icon, int kind);
    // The first alternative gives the identity; the list moves into the identity (left empty).
    explicit AppID(std::list<AppInfo>& alternatives);
    virtual ~AppID();

    // 0 when both stand for the same application, else the sign of an order.
    virtual int compare(const AppID& other) const;
    virtual void reserved(int) {}
    virtual std::wstring reservedText() const { return {}; }
    virtual bool matches(const AppID& other) const;
    // The match over the alternatives.
    virtual bool matchesWildcard(const AppID& other) const;

    void init(const std::wstring& path, const std::wstring& name, const std::wstring& folder, int icon, int kind);
    void clear();
    void assign(const AppID& other);
    std::wstring getKey() const;
    void setModelId(const std::wstring& id) { modelId = id; }
    // Class name and title (each read into 299 characters) of a window, else empty fields.
    void setWindow(HWND window);
    void setWindowInfo(const std::wstring& className, const std::wstring& title);
    bool isApplicationFrameHost() const;
    const std::wstring& getDisplayName() const noexcept { return name.empty() ? exeName : name; }

    // The foreground application's identity; false when there is none.
    bool fromForegroundWindow();

    int kind = 0;               // 1 for a packaged application found through its window or an id
    std::wstring path;          // executable path, host key or application user model id
    std::wstring exeName;       // lower-case executable name; the host key for host windows
    std::wstring name;          // display name
    std::wstring folder;        // install folder
    int icon = 0;               // the window's small (else big) icon handle; 0 otherwise
    bool isPackaged = false;    // kind 1, or built from an application user model id
    bool byModelId = false;     // the path is an application user model id
    std::wstring packageName;   // model-id identities: the id before its first "_"
    std::wstring modelIdKey;    // model-id identities: the key (the name argument)
    std::wstring familyName;    // package family name
    std::wstring modelId;       // model-id identities: the id without an appended display name
    std::wstring windowClass;   // the window the identity was taken from
    std::wstring windowTitle;
    HWND window = nullptr;
    std::list<AppInfo> alternatives; // further identities this one stands for
};

// A strict weak order for containers of identities: the key, then class name, then title.
struct AppIDKeyOrder {
    bool operator()(const AppID& a, const AppID& b) const;
};

// The first identity of the range that is the same application as `id` (compare == 0).
template <class Range>
auto FindSameApp(Range& range, const AppID& id) -> decltype(range.begin())
{
    auto it = range.begin();
    for (; it != range.end(); ++it) {
        if (it->compare(id) == 0)
            break;
    }
    return it;
}

} // namespace VMK
