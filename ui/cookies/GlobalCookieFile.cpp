// The process-wide cookie store on disk: "global_cookies.xml" in the user's data folder, a
// sequence of top-level "cookie" elements with the attributes "key" and "value", in name order.
// Kept apart from the store itself, so that a program without pages can do without it.
#include "GlobalCookieStore.h"

#include <presenter/CurrentProduct.h>

#include <DebugPrint.h>
#include <UiServices.h>
#include <Utf8Text.h>
#include <XmlFile.h>

#include <pugixml.hpp>

#include <atomic>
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

// Whether the program's own file is there but could neither be read nor kept aside (a FIFO or a
// device in its place, a file another program holds): saved over, what it holds would be lost or
// what is no file at all replaced. Set by each load, read by the saves that follow it.
std::atomic<bool> ownFileHeld{false};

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

// A file that is missing, unreadable or not a cookie file gives nothing; so does an older file
// that holds no element. The program's own file with its declaration alone is what it saves of
// an empty store: it reads back as one, and the older file's cookies, cleared since, do not come
// back. The program's own file is saved over at the end of the run: one that is not XML, or
// another document, is kept aside first, so that what it held is not lost without a word, and
// one that cannot be read is not saved over at all. The older file is never written.
bool loadCookieDocument(const std::wstring& path, pugi::xml_document& document, bool savedOver)
{
    switch (loadXmlFile(path, document)) {
    case XmlFileLoad::Loaded:
        if (!document.document_element())
            return savedOver;
        if (holdsCookies(document))
            return true;
        [[fallthrough]];
    case XmlFileLoad::Malformed:
        document.reset();
        if (!savedOver)
            DebugPrint(L"Cookies: %ls is not a file it can read; it is not used\n", path.c_str());
        else if (!setXmlFileAside(L"Cookies", path))
            ownFileHeld = true;
        return false;
    case XmlFileLoad::Unreadable:
        DebugPrint(savedOver ? L"Cookies: %ls cannot be read; it is left as it is and not saved over\n"
                             : L"Cookies: %ls cannot be read\n",
                   path.c_str());
        if (savedOver)
            ownFileHeld = true;
        return false;
    case XmlFileLoad::Missing:
        break;
    }
    return false;
}

} // namespace

bool LoadGlobalCookies()
{
    const std::wstring folder = cookieFolder();
    if (folder.empty())
        return false;
    ownFileHeld = false;
    pugi::xml_document document;
    if (!loadCookieDocument(folder + kCookieFile, document, true) &&
        !loadCookieDocument(folder + kOlderCookieFile, document, false))
        return false;
    GlobalCookieStore::Entries loaded;
    for (const pugi::xml_node& node : document.children()) {
        if (isCookieElement(node))
            loaded[fromUtf8(node.attribute("key").value())] = fromUtf8(node.attribute("value").value());
    }
    GlobalCookieStore::replaceAll(std::move(loaded));
    return true;
}

bool SaveGlobalCookies()
{
    const GlobalCookieStore::Entries entries = GlobalCookieStore::copy();
    const std::wstring folder = cookieFolder();
    if (folder.empty())
        return false;
    // The load said why.
    if (ownFileHeld)
        return false;
    pugi::xml_document document;
    for (const auto& [name, value] : entries) {
        pugi::xml_node cookie = document.append_child("cookie");
        cookie.append_attribute("key") = toUtf8(name).c_str();
        cookie.append_attribute("value") = toUtf8(value).c_str();
    }
    // No formatting flags: no indentation, a line break after the declaration and each cookie.
    return saveXmlFile(document, folder + kCookieFile, 0);
}

} // namespace VMK
