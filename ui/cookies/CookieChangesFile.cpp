/*
 * Keeps the cookie changes that could not reach the cookie file in an XML side file named after
 * it, reads them back as a change set, and deletes the side file. keepCookieChanges writes the
 * whole set at once; readCookieChanges turns a usable side file back into the same set;
 * dropCookieChanges removes it once the main file holds the changes.
 */
#include "CookieChangesFile.h"

#include <DebugPrint.h>
#include <Utf8Text.h>
#include <XmlFile.h>

#include <pugixml.hpp>

#include <windows.h>

namespace VMK {
namespace {

constexpr const char* kRoot = "pendingCookies";

} // namespace

std::wstring cookieChangesPath(const std::wstring& cookieFile)
{
    // E.g. "global_cookies.xml" gives "global_cookies.xml.pending".
    return cookieFile + L".pending";
}

bool keepCookieChanges(const std::wstring& cookieFile, const GlobalCookieStore::Changes& changes)
{
    pugi::xml_document document;
    pugi::xml_node root = document.append_child(kRoot);
    if (changes.cleared)
        root.append_attribute("cleared") = "1";
    for (const auto& [name, value] : changes.values) {
        // A name with a value becomes "cookie"; a name without one (removed) becomes "erased",
        // with no value attribute.
        pugi::xml_node change = root.append_child(value ? "cookie" : "erased");
        change.append_attribute("key") = toUtf8(name).c_str();
        if (value)
            change.append_attribute("value") = toUtf8(*value).c_str();
    }
    const std::wstring path = cookieChangesPath(cookieFile);
    if (saveXmlFile(document, path))
        return true;
    // GetLastError is read straight after the failed save, before anything else can change it.
    DebugPrint(L"Cookies: %ls could not be written (error %lu); the changes wait in memory only\n", path.c_str(),
               GetLastError());
    return false;
}

std::optional<GlobalCookieStore::Changes> readCookieChanges(const std::wstring& cookieFile)
{
    const std::wstring path = cookieChangesPath(cookieFile);
    pugi::xml_document document;
    switch (loadXmlFile(path, document)) {
    case XmlFileLoad::Missing:
        return std::nullopt;
    case XmlFileLoad::Unreadable:
        DebugPrint(L"Cookies: %ls cannot be read; its changes are not made yet\n", path.c_str());
        return std::nullopt;
    case XmlFileLoad::Loaded:
        // A document that loads but lacks the root is handled like a malformed one and set aside.
        if (document.child(kRoot))
            break;
        [[fallthrough]];
    case XmlFileLoad::Malformed:
        setXmlFileAside(L"Cookies", path);
        return std::nullopt;
    }
    GlobalCookieStore::Changes changes;
    const pugi::xml_node root = document.child(kRoot);
    changes.cleared = root.attribute("cleared").as_bool(false);
    // Children of other names are ignored, and a later entry for a name replaces an earlier one.
    for (const pugi::xml_node& change : root.children()) {
        const std::wstring name = fromUtf8(change.attribute("key").value());
        if (std::string(change.name()) == "cookie")
            changes.values[name] = fromUtf8(change.attribute("value").value());
        else if (std::string(change.name()) == "erased")
            changes.values[name] = std::nullopt;
    }
    return changes;
}

void dropCookieChanges(const std::wstring& cookieFile)
{
    const std::wstring path = cookieChangesPath(cookieFile);
    // A side file that is already gone is no failure.
    if (!DeleteFileW(path.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        DebugPrint(L"Cookies: %ls could not be removed (error %lu)\n", path.c_str(), GetLastError());
}

} // namespace VMK
