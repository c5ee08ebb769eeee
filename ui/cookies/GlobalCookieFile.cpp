// The process-wide cookie store on disk: "global_cookies.xml" in the user's data folder, a
// sequence of top-level "cookie" elements with the attributes "key" and "value", in name order.
// Kept apart from the store itself, so that a program without pages can do without it.
#include "CookieChangesFile.h"
#include "CookieSaveRetry.h"
#include "GlobalCookieStore.h"

#include <presenter/CurrentProduct.h>

#include <DebugPrint.h>
#include <UiServices.h>
#include <Utf8Text.h>
#include <StoreFileRead.h>
#include <XmlFile.h>

#include <pugixml.hpp>

#include <cctype>
#include <cstring>

namespace VMK {
namespace {

constexpr const wchar_t* kCookieFile = L"\\global_cookies.xml";
// Read when the first name cannot be, never written.
constexpr const wchar_t* kOlderCookieFile = L"\\global_cokkies.xml";

std::wstring cookieFolder()
{
    IStorage* storage = currentStorage();
    std::wstring folder;
    if (storage)
        storage->getFolder(IStorage::kUserDataFolder, folder);
    return folder;
}

bool isCookieElement(const pugi::xml_node& node)
{
    constexpr const char* kName = "cookie";
    const char* name = node.name();
    if (node.type() != pugi::node_element || std::strlen(name) != std::strlen(kName))
        return false;
    for (size_t at = 0; kName[at] != '\0'; ++at) {
        if (std::tolower(static_cast<unsigned char>(name[at])) != kName[at])
            return false;
    }
    return true;
}

// The program's file holds top-level cookies, among other elements or not; a document with
// elements but none of them a cookie is some other program's, or the user's.
bool holdsCookies(const pugi::xml_document& document)
{
    for (const pugi::xml_node& node : document.children()) {
        if (isCookieElement(node))
            return true;
    }
    return false;
}

// The program's own file: cookies, or a declaration alone, which is what it saves of an empty
// store.
bool isCookieFile(const pugi::xml_document& document)
{
    return !document.document_element() || holdsCookies(document);
}

// The older file, read when the program's own cannot be and never written: one that is missing,
// unreadable, not a cookie file or without any element gives nothing.
bool loadOlderCookieDocument(const std::wstring& path, pugi::xml_document& document)
{
    switch (loadXmlFile(path, document)) {
    case XmlFileLoad::Loaded:
        if (!document.document_element())
            return false;
        if (holdsCookies(document))
            return true;
        [[fallthrough]];
    case XmlFileLoad::Malformed:
        DebugPrint(L"Cookies: %ls is not a file it can read; it is not used\n", path.c_str());
        break;
    case XmlFileLoad::Unreadable:
        DebugPrint(L"Cookies: %ls cannot be read\n", path.c_str());
        break;
    case XmlFileLoad::Missing:
        break;
    }
    document.reset();
    return false;
}

GlobalCookieStore::Entries cookiesOf(const pugi::xml_document& document)
{
    GlobalCookieStore::Entries loaded;
    for (const pugi::xml_node& node : document.children()) {
        if (isCookieElement(node))
            loaded[fromUtf8(node.attribute("key").value())] = fromUtf8(node.attribute("value").value());
    }
    return loaded;
}

} // namespace

// The program's own file with its declaration alone is what it saves of an empty store: it reads
// back as one, and the older file's cookies, cleared since, do not come back. The own file is
// saved over: one that is not XML, or another document, is kept aside first, so that what it
// held is not lost without a word; one that cannot be read is not saved over until it has been
// read, and what the pages change meanwhile is then made again on what it holds. Changes an
// earlier run could not save, kept beside the file, are made on it as it reads now.
bool LoadGlobalCookies()
{
    const std::wstring folder = cookieFolder();
    if (folder.empty())
        return false;
    const std::wstring path = folder + kCookieFile;
    pugi::xml_document document;
    const StoreFileRead own = readStoreFile(L"Cookies", path, document, isCookieFile);
    const bool loaded =
        own == StoreFileRead::Read || loadOlderCookieDocument(folder + kOlderCookieFile, document);
    if (loaded)
        GlobalCookieStore::replaceAll(cookiesOf(document));
    GlobalCookieStore::noteChanges(own == StoreFileRead::Held);
    if (own == StoreFileRead::Held)
        DebugPrint(L"Cookies: %ls is not saved over until it can be read\n", path.c_str());
    const std::optional<GlobalCookieStore::Changes> kept = readCookieChanges(path);
    if (kept)
        GlobalCookieStore::resumeChanges(*kept);
    if (kept && own != StoreFileRead::Held && !SaveGlobalCookies())
        DebugPrint(L"Cookies: the changes of an earlier run wait for %ls\n", path.c_str());
    // A held file is tried again until it is read, and the store has what it holds.
    if (own == StoreFileRead::Held)
        retryCookieSave();
    return loaded;
}

namespace {

// The changes wait: kept beside the file for a later run, and tried again on a timer in this one.
bool waitForFile(const std::wstring& path)
{
    if (!keepCookieChanges(path, GlobalCookieStore::notedChanges()))
        DebugPrint(L"Cookies: the changes for %ls are kept in memory only\n", path.c_str());
    retryCookieSave();
    return false;
}

} // namespace

bool SaveGlobalCookies()
{
    const std::wstring folder = cookieFolder();
    if (folder.empty())
        return false;
    const std::wstring path = folder + kCookieFile;
    if (GlobalCookieStore::notingChanges()) {
        // Read again first: saved over blind, what the file holds would be lost.
        pugi::xml_document document;
        switch (readStoreFile(L"Cookies", path, document, isCookieFile)) {
        case StoreFileRead::Held:
            DebugPrint(L"Cookies: %ls still cannot be read; it was not saved, and the cookies changed meanwhile "
                       L"wait for it\n",
                       path.c_str());
            return waitForFile(path);
        case StoreFileRead::Read:
            GlobalCookieStore::takeFileEntries(cookiesOf(document));
            break;
        case StoreFileRead::Absent:
            // Nothing of the file's is left to keep: the store stands as it is.
            GlobalCookieStore::takeFileEntries(GlobalCookieStore::copy());
            break;
        }
    }
    const GlobalCookieStore::Entries entries = GlobalCookieStore::copy();
    pugi::xml_document document;
    for (const auto& [name, value] : entries) {
        pugi::xml_node cookie = document.append_child("cookie");
        cookie.append_attribute("key") = toUtf8(name).c_str();
        cookie.append_attribute("value") = toUtf8(value).c_str();
    }
    // No formatting flags: no indentation, a line break after the declaration and each cookie.
    if (!saveXmlFile(document, path, 0)) {
        DebugPrint(L"Cookies: %ls could not be saved (error %lu); the cookies wait for it\n", path.c_str(),
                   GetLastError());
        // What the file has not taken is the whole store, to be made on what it holds then.
        GlobalCookieStore::noteWholeStore();
        return waitForFile(path);
    }
    dropCookieChanges(path);
    stopCookieSaveRetry();
    return true;
}

} // namespace VMK
