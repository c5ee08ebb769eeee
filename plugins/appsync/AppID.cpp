/*
 * Builds application identities, decides whether two of them are the same application, and orders
 * them for containers. init() sorts the path into one of several cases: packaged, application user
 * model id, dllhost or rundll32 host, executable file, or bare name. It then fills the fields
 * derived from that case, and getKey() joins them into the primary sort text. compare() falls back
 * to matches() when keys differ and refines equal keys by window class and title, while
 * AppIDKeyOrder uses key, class and title without that fallback. Copies go through assign(), which
 * copies all sixteen fields.
 */
#include "AppID.h"

#include "AppText.h"
#include "FileDescription.h"

namespace VMK {
namespace {

// Window class names and titles are read into this many characters.
constexpr int kWindowTextCapacity = 299;

bool containsText(const std::wstring& text, const wchar_t* part)
{
    return text.find(part) != std::wstring::npos;
}

// Code unit by code unit; a prefix orders first.
int compareText(const std::wstring& a, const std::wstring& b)
{
    // Reduces the result to -1, 0 or 1 so that compare() can return it directly as its sign.
    const int d = a.compare(b);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

} // namespace

AppID::AppID() = default;

AppID::AppID(const AppID& other)
{
    assign(other);
}

AppID& AppID::operator=(const AppID& other)
{
    // The self check skips copying a list onto itself.
    if (this != &other)
        assign(other);
    return *this;
}

AppID::AppID(const std::wstring& path_, const std::wstring& name_, const std::wstring& folder_, int icon_, int kind_)
{
    init(path_, name_, folder_, icon_, kind_);
}

AppID::AppID(std::list<AppInfo>& list)
{
    // An empty list leaves a default identity.
    if (list.empty())
        return;
    const AppInfo& first = list.front();
    // The first alternative's path, name, folder and flag (used as the kind) initialise the
    // identity, with icon 0. splice then moves every node, the first one included, into
    // alternatives.
    init(first.path, first.name, first.folder, 0, first.flag);
    alternatives.splice(alternatives.end(), list);
}

AppID::~AppID() = default;

void AppID::clear()
{
    path.clear();
    exeName.clear();
    name.clear();
    folder.clear();
    modelId.clear();
    windowClass.clear();
    windowTitle.clear();
    icon = 0;
    kind = 0;
    window = nullptr;
    isPackaged = false;
    byModelId = false;
}

void AppID::assign(const AppID& other)
{
    kind = other.kind;
    path = other.path;
    exeName = other.exeName;
    name = other.name;
    folder = other.folder;
    icon = other.icon;
    isPackaged = other.isPackaged;
    byModelId = other.byModelId;
    packageName = other.packageName;
    modelIdKey = other.modelIdKey;
    familyName = other.familyName;
    modelId = other.modelId;
    windowClass = other.windowClass;
    windowTitle = other.windowTitle;
    window = other.window;
    alternatives = other.alternatives;
}

void AppID::init(const std::wstring& path_, const std::wstring& name_, const std::wstring& folder_, int icon_, int kind_)
{
    clear();
    name = name_;
    icon = icon_;
    kind = kind_;
    // Only kind 1 sets this here; the model-id branch below sets it as well.
    isPackaged = kind_ == 1;
    folder = folder_;

    if (kind_ == 1) {
        // Packaged apps hosted by wwahost share one executable, so they are keyed by name: name
        // "Mail" gives "#wwahost.exe#Mail", and that name keeps its case.
        if (containsText(path_, L"wwahost.exe")) {
            path = L"#wwahost.exe#" + name_;
            exeName = path;
        } else {
            path = path_;
            GetLowerFileName(path_, exeName);
            if (folder.empty())
                GetDirectoryPart(path_, folder);
        }
    } else if (IsAppUserModelId(path_)) {
        byModelId = true;
        path = path_;
        folder.clear();
        exeName.clear();
        modelIdKey = name_;
        SplitAppUserModelId(path_, packageName, familyName);
        // For a full id, the family becomes the text before "!".
        if (IsFullAppUserModelId(path_) && containsText(path_, L"!"))
            familyName = path_.substr(0, path_.find(L'!'));
        kind = 1;
        isPackaged = true;
        // Cuts at the first ",", or keeps the whole id when it has none.
        modelId = path_.substr(0, path_.find(L','));
    } else if (containsText(path_, L"dllhost.exe")) {
        // Host windows are told apart by their title: the name "Photos Viewer" gives
        // "#dllhost.exe#photos viewer", stored in both path and exeName.
        path = L"#dllhost.exe#" + LowerCaseCopy(name_);
        exeName = path;
    } else if (containsText(path_, L"rundll32.exe")) {
        path = L"#rundll32.exe#" + LowerCaseCopy(name_);
        exeName = path;
    } else if (GetLowerFileName(path_, exeName)) {
        path = path_;
        if (name.empty())
            GetFileDescriptionName(path_, name);
        if (folder.empty())
            GetDirectoryPart(path_, folder);
    } else {
        path.clear();
        // Text that yields no file name survives only as a lower-case exeName, with an empty path.
        exeName = LowerCaseCopy(path_);
    }
}

std::wstring AppID::getKey() const
{
    if (byModelId)
        return modelIdKey;
    // Other identities join folder, exeName and name with no separator. Any path inside the
    // Windows folder uses "($WinDir)" as its folder, so the same system program keys alike
    // wherever Windows is installed.
    return (IsInWindowsFolder(path) ? std::wstring(L"($WinDir)") : folder) + exeName + name;
}

bool AppID::matches(const AppID& other) const
{
    // With more than one alternative, the wildcard match decides alone.
    if (alternatives.size() > 1)
        return matchesWildcard(other);
    // The tests run in order, and the first that applies decides. For packaged identities, the
    // same package family is the same app.
    if (isPackaged && IsComparable(familyName, other.familyName) && familyName == other.familyName)
        return true;
    if (IsComparable(path, other.path) && EqualsIgnoringAsciiCase(path, other.path))
        return true;
    // Equal display names still need equal executable names when both sides have one.
    if (IsComparable(name, other.name) && name == other.name)
        return !IsComparable(exeName, other.exeName) || exeName == other.exeName;
    // Comparable paths that are not both in the Windows folder end the test here. Equal paths
    // already returned above, so this answers false.
    if (IsComparable(path, other.path) && !(IsInWindowsFolder(path) && IsInWindowsFolder(other.path)))
        return EqualsIgnoringAsciiCase(path, other.path);
    // Last resort: executable names equal ignoring ASCII case.
    return EqualsIgnoringAsciiCase(exeName, other.exeName);
}

bool AppID::matchesWildcard(const AppID& other) const
{
    // Returns true at the first alternative that matches by name, then by path (or file name when
    // both paths are in the Windows folder), then by file name when the paths are not comparable.
    for (const AppInfo& alternative : alternatives) {
        if (IsComparable(alternative.name, other.name) && alternative.name == other.name)
            return true;
        if (IsComparable(alternative.path, other.path)) {
            // Both in the Windows folder, wherever it lies: the executable names decide. (A
            // path never equals an executable name, so the path cannot stand on that side.)
            const bool bothInWindows = IsInWindowsFolder(alternative.path) && IsInWindowsFolder(other.path);
            if (bothInWindows ? EqualsIgnoringAsciiCase(alternative.fileName, other.exeName)
                              : EqualsIgnoringAsciiCase(alternative.path, other.path))
                return true;
            // A comparable path that differs rules this alternative out without trying its file
            // name.
            continue;
        }
        if (EqualsIgnoringAsciiCase(alternative.fileName, other.exeName))
            return true;
    }
    return false;
}

int AppID::compare(const AppID& other) const
{
    const int d = compareText(getKey(), other.getKey());
    if (d != 0)
        return matches(other) ? 0 : d;
    const bool thisHasWindow = !windowClass.empty() || !windowTitle.empty();
    const bool otherHasWindow = !other.windowClass.empty() || !other.windowTitle.empty();
    // Equal keys are the same application unless both sides carry window details.
    if (!thisHasWindow || !otherHasWindow)
        return 0;
    std::wstring mine, theirs;
    // Only fields present on both sides take part. Class "A" with no title against class "A" with
    // title "X" gives 0, because a title is dropped when either side lacks one.
    if (!windowClass.empty() && !other.windowClass.empty()) {
        mine += windowClass;
        theirs += other.windowClass;
    }
    if (!windowTitle.empty() && !other.windowTitle.empty()) {
        mine += windowTitle;
        theirs += other.windowTitle;
    }
    if (mine == theirs)
        return 0;
    // When they differ, the sign comes from the full class-plus-title text of each side.
    return compareText(windowClass + windowTitle, other.windowClass + other.windowTitle);
}

void AppID::setWindow(HWND handle)
{
    // A null or destroyed handle clears all window details instead of keeping stale ones.
    if (!handle || !IsWindow(handle)) {
        windowClass.clear();
        windowTitle.clear();
        window = nullptr;
        return;
    }
    WCHAR className[kWindowTextCapacity] = {};
    WCHAR title[kWindowTextCapacity] = {};
    // Text longer than the buffer is cut to 298 characters plus the terminator.
    GetClassNameW(handle, className, kWindowTextCapacity);
    GetWindowTextW(handle, title, kWindowTextCapacity);
    windowClass = className;
    windowTitle = title;
    window = handle;
}

void AppID::setWindowInfo(const std::wstring& className, const std::wstring& title)
{
    windowClass = className;
    windowTitle = title;
    // Sets the details without a handle, so code that needs a live window, such as
    // IsExplorerDesktop, answers false.
    window = nullptr;
}

bool AppID::isApplicationFrameHost() const
{
    // Lower-cases first, so the match ignores case and may lie anywhere in the path.
    return containsText(LowerCaseCopy(path), L"applicationframehost.exe");
}

bool AppIDKeyOrder::operator()(const AppID& a, const AppID& b) const
{
    // Plain code-unit comparisons without matches() give the strict weak order std::set needs.
    // Identities that compare() calls the same can therefore sit apart in a set.
    const int byKey = a.getKey().compare(b.getKey());
    if (byKey != 0)
        return byKey < 0;
    const int byClass = a.windowClass.compare(b.windowClass);
    if (byClass != 0)
        return byClass < 0;
    return a.windowTitle < b.windowTitle;
}

} // namespace VMK
