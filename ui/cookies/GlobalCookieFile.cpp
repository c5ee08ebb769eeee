// The process-wide cookie store on disk: "global_cookies.xml" in the user's data folder, a
// sequence of top-level "cookie" elements with the attributes "key" and "value", in name order.
// Kept apart from the store itself, so that a program without pages can do without it.
#include "CookieRecords.h"
#include "GlobalCookieStore.h"

#include <presenter/CurrentProduct.h>

#include <DebugPrint.h>
#include <IExecute.h>
#include <StoreFileRead.h>
#include <UiServices.h>
#include <XmlFile.h>

#include <pugixml.hpp>

#include <cctype>
#include <cstring>
#include <mutex>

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
            loaded[cookieNameOf(node)] = cookieValueOf(node);
    }
    return loaded;
}

// The keeper of the changes that wait for the file at `path`. Its retry, and a save it asks for,
// run on the product's worker, as every cookie save does.
WaitingChanges& waitingChangesFor(const std::wstring& path)
{
    WaitingChanges& changes = GlobalCookieStore::waitingChanges();
    static std::once_flag prepared;
    std::call_once(prepared, [&changes] {
        changes.acceptOlderForm(&takeOlderCookieChanges);
        changes.setWriter({[] { return g_dispatcher; },
                           [](std::shared_ptr<IVMKJob> job) {
                               IExecute* dispatcher = g_dispatcher;
                               return dispatcher != nullptr && dispatcher->runOnWorker(&job, nullptr, 0);
                           },
                           [] {
                               if (!SaveGlobalCookies())
                                   DebugPrint(L"Cookies: the cookies still wait for their file\n");
                           }});
    });
    changes.setFile(path);
    return changes;
}

// The changes wait, kept beside the file for a later run, and tried again in this one.
bool waitForFile(WaitingChanges& changes, DWORD why)
{
    (void)changes.keep(why);
    return false;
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
    WaitingChanges& changes = waitingChangesFor(path);
    // The load starts the store of a run: what it held before is not what the person changed.
    changes.forget();
    pugi::xml_document document;
    const StoreFileRead own = readStoreFile(L"Cookies", path, document, isCookieFile);
    const bool loaded =
        own == StoreFileRead::Read || loadOlderCookieDocument(folder + kOlderCookieFile, document);
    const size_t made = GlobalCookieStore::load(
        loaded ? std::optional(cookiesOf(document)) : std::nullopt, own != StoreFileRead::Held);
    if (own == StoreFileRead::Held) {
        // Tried again until it is read, and the store has what it holds.
        DebugPrint(L"Cookies: %ls is not saved over until it can be read\n", path.c_str());
        waitForFile(changes, ERROR_SHARING_VIOLATION);
    } else if (made != 0 && !SaveGlobalCookies()) {
        DebugPrint(L"Cookies: the changes of an earlier run wait for %ls\n", path.c_str());
    }
    return loaded;
}

bool SaveGlobalCookies()
{
    const std::wstring folder = cookieFolder();
    if (folder.empty())
        return false;
    const std::wstring path = folder + kCookieFile;
    WaitingChanges& changes = waitingChangesFor(path);
    if (!changes.fileRead()) {
        // Read again first: saved over blind, what the file holds would be lost.
        pugi::xml_document document;
        switch (readStoreFile(L"Cookies", path, document, isCookieFile)) {
        case StoreFileRead::Held:
            DebugPrint(L"Cookies: %ls still cannot be read; it was not saved, and the cookies changed meanwhile "
                       L"wait for it\n",
                       path.c_str());
            return waitForFile(changes, ERROR_SHARING_VIOLATION);
        case StoreFileRead::Read:
            GlobalCookieStore::load(cookiesOf(document), true);
            break;
        case StoreFileRead::Absent:
            // Nothing of the file's is left to keep: the store stands as it is.
            GlobalCookieStore::load(std::nullopt, true);
            break;
        }
    }
    WaitingChanges::Mark mark = 0;
    const GlobalCookieStore::Entries entries = GlobalCookieStore::copyForWrite(mark);
    pugi::xml_document document;
    for (const auto& [name, value] : entries)
        appendCookieRecord(document, name, value);
    // No formatting flags: no indentation, a line break after the declaration and each cookie.
    if (!saveXmlFile(document, path, 0)) {
        const DWORD error = GetLastError();
        DebugPrint(L"Cookies: %ls could not be saved (error %lu); the cookies wait for it\n", path.c_str(), error);
        return waitForFile(changes, error);
    }
    changes.taken(mark);
    return true;
}

} // namespace VMK
