/*
 * Builds and stores the applications a refresh skips. One part is a fixed ignore set of shell and
 * system hosts. The other is the user's filter, an XML document whose "AppSyncFilter" root holds
 * "AppID" elements, each with name, description and is_modern_app leaves carried in "value"
 * attributes. Reading passes isFilterFile to readStoreFile, turns each element into an AppID
 * through ReadFilterEntry and swaps the result in only on success; writing mirrors this through
 * AppendFilterEntry and ReplaceFileWith. Lookups walk the set with AppID::compare instead of using
 * the set's own order.
 */
#include "AppFilterList.h"

#include "AppText.h"
#include "AppWindows.h"
#include "StoreFiles.h"

#include <DebugPrint.h>
#include <Utf8Text.h>

#include <pugixml.hpp>

#include <sstream>

namespace VMK {
namespace {

// Stands in the name field of ignore entries so that only the path decides a match.
constexpr wchar_t kAnyName[] = L"($*)";

// Builds a kind-0 ignore entry. With coreWindow it also carries kCoreWindowClass and an empty
// title, so when keys tie compare() looks only at the class, and only against identities that
// carry one.
AppID ignored(const wchar_t* path, const wchar_t* name, bool coreWindow)
{
    AppID id(path, name, L"", 0, 0);
    if (coreWindow)
        id.setWindowInfo(kCoreWindowClass, L"");
    return id;
}

// present is false when the child or its "value" attribute is missing; the text is then empty,
// because pugixml gives "" for an empty attribute.
std::wstring valueOf(const pugi::xml_node& node, const char* child, bool& present)
{
    const pugi::xml_attribute value = node.child(child).attribute("value");
    present = !value.empty();
    return fromUtf8(value.value());
}

// A declaration alone reads as an empty filter.
bool isFilterFile(const pugi::xml_document& document)
{
    // Any other root name rejects the document.
    return !document.document_element() || document.child("AppSyncFilter");
}

// Parses base 10 and needs the whole text to be digits: "1" gives 1, while "1x", "abc" and "" give
// 0 (for "abc", end stays on 'a').
int decimalOr0(const std::wstring& text)
{
    if (text.empty())
        return 0;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    return end != nullptr && *end == 0 ? static_cast<int>(value) : 0;
}

void addLeaf(pugi::xml_node parent, const char* name, const std::wstring& value)
{
    parent.append_child(name).append_attribute("value").set_value(toUtf8(value).c_str());
}

} // namespace

std::set<AppID, AppIDKeyOrder> SystemIgnoreSet(bool brand)
{
    std::set<AppID, AppIDKeyOrder> set;
    // These shell hosts are ignored only in their core windows, not in every window they own.
    for (const wchar_t* path : {L"($WinDir)\\shellexperiencehost.exe", L"($WinDir)\\searchui.exe",
                                L"($WinDir)\\windowsinternal.composableshell.experiences.textinput.inputapp.exe",
                                L"($WinDir)\\lockapp.exe", L"($WinDir)\\microsoftedgecp.exe",
                                L"($WinDir)\\startmenuexperiencehost.exe", L"($WinDir)\\peopleexperiencehost.exe"})
        set.insert(ignored(path, kAnyName, true));
    // wwahost, pickerhost and explorer are ignored whatever their window and name.
    set.insert(ignored(L"($WinDir)\\wwahost.exe", kAnyName, false));
    set.insert(ignored(L"($WinDir)\\pickerhost.exe", kAnyName, false));
    // A host key with an empty title: it hides the host's untitled windows.
    set.insert(ignored(L"#dllhost.exe#explorer.exe", L"", false));
    set.insert(ignored(L"($WinDir)\\explorer.exe", kAnyName, false));
    // The brand build also hides its own program, matched by its display name.
    if (brand)
        set.insert(ignored(L"Monovue.exe", L"Tavo Monovue", false));
    return set;
}

bool ContainsSameApp(const AppIDSet& set, const AppID& id)
{
    // Uses a linear walk because AppIDKeyOrder would miss entries that are the same only through
    // matches().
    return set.any([&id](const AppID& entry) { return entry.compare(id) == 0; });
}

StoreFileRead ReadFilterFile(const std::wstring& path, std::set<AppID, AppIDKeyOrder>& out)
{
    pugi::xml_document document;
    const StoreFileRead read = readStoreFile(L"AppSyncFilter", path, document, isFilterFile);
    if (read != StoreFileRead::Read)
        return read;
    // Collects into a fresh set and swaps it in at the end, so `out` never holds a half-read
    // filter. Text, comments and entries without a name are skipped, and entries equal under the
    // key order collapse into one.
    std::set<AppID, AppIDKeyOrder> entries;
    for (const pugi::xml_node& entry : document.child("AppSyncFilter").children()) {
        AppID id;
        if (entry.type() == pugi::node_element && ReadFilterEntry(entry, id))
            entries.insert(id);
    }
    out.swap(entries);
    return StoreFileRead::Read;
}

bool WriteFilterFile(const std::wstring& path, const std::set<AppID, AppIDKeyOrder>& entries)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AppSyncFilter");
    for (const AppID& id : entries)
        AppendFilterEntry(root, id);
    std::ostringstream text;
    // An empty indent string with format_indent puts each element on its own line without leading
    // spaces.
    document.save(text, "", pugi::format_indent, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return ReplaceFileWith(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

pugi::xml_node AppendFilterEntry(pugi::xml_node parent, const AppID& id)
{
    pugi::xml_node entry = parent.append_child("AppID");
    // Host keys and bare names have an empty path, so their exeName is written instead. For
    // example, "#dllhost.exe#photos" goes into the name leaf.
    addLeaf(entry, "name", id.path.empty() ? id.exeName : id.path);
    addLeaf(entry, "description", id.name.empty() ? id.exeName : id.name);
    // Every entry is written with is_modern_app "0".
    addLeaf(entry, "is_modern_app", L"0");
    return entry;
}

bool ReadFilterEntry(const pugi::xml_node& entry, AppID& out)
{
    bool present = false;
    const std::wstring name = valueOf(entry, "name", present);
    // Only the name is required: a missing description gives an empty display name, and a missing
    // or non-numeric flag gives kind 0.
    if (!present)
        return false;
    const std::wstring description = valueOf(entry, "description", present);
    const int modern = decimalOr0(valueOf(entry, "is_modern_app", present));
    // Any non-zero flag, "2" included, becomes kind 1 and so takes init's packaged branch.
    out = AppID(name, description, L"", 0, modern != 0 ? 1 : 0);
    return true;
}

std::wstring FilterEntryKey(const AppID& id)
{
    // Uses the same field AppendFilterEntry writes as the name, lower-cased so that names
    // differing only in case are noted under one key.
    return LowerCaseCopy(id.path.empty() ? id.exeName : id.path);
}

bool TakeOlderFilterSideFile(const pugi::xml_document& side, IChangeTarget& into)
{
    const pugi::xml_node root = side.child("AppSyncFilter");
    if (!root)
        return false;
    // A true "replaces" clears the target first, so the entries that follow make up the whole
    // filter.
    if (root.attribute("replaces").as_bool())
        into.clear();
    for (const pugi::xml_node& entry : root.children()) {
        AppID id;
        if (entry.type() == pugi::node_element && ReadFilterEntry(entry, id))
            into.put(FilterEntryKey(id), entry);
    }
    return true;
}

bool IsExplorerDesktop(const AppID& id)
{
    // The identity must be explorer from the Windows folder under any name and must carry a live
    // window handle.
    if (AppID(L"($WinDir)\\explorer.exe", kAnyName, L"", 0, 0).compare(id) != 0 || id.window == nullptr)
        return false;
    wchar_t className[199] = {};
    // A class name that cannot be read, for example from a window already destroyed, answers
    // false.
    if (GetClassNameW(id.window, className, 199) <= 0)
        return false;
    return EqualsIgnoringAsciiCase(className, L"Progman") || EqualsIgnoringAsciiCase(className, L"WorkerW");
}

} // namespace VMK
