// The process-wide cookie store on disk: "global_cookies.xml" in the user's data folder, a
// sequence of top-level "cookie" elements with the attributes "key" and "value", in name order.
// Kept apart from the store itself, so that a program without pages can do without it.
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
// read, and what the pages change meanwhile is then made again on what it holds.
bool LoadGlobalCookies()
{
    const std::wstring folder = cookieFolder();
    if (folder.empty())
        return false;
    pugi::xml_document document;
    const StoreFileRead own = readStoreFile(L"Cookies", folder + kCookieFile, document, isCookieFile);
    const bool loaded =
        own == StoreFileRead::Read || loadOlderCookieDocument(folder + kOlderCookieFile, document);
    if (loaded)
        GlobalCookieStore::replaceAll(cookiesOf(document));
    GlobalCookieStore::noteChanges(own == StoreFileRead::Held);
    if (own == StoreFileRead::Held)
        DebugPrint(L"Cookies: %ls%ls is not saved over until it can be read\n", folder.c_str(), kCookieFile);
    return loaded;
}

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
                       L"wait in memory for a later save\n",
                       path.c_str());
            return false;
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
    return saveXmlFile(document, path, 0);
}

} // namespace VMK
