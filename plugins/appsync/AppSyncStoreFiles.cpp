// The application store's files: "AppsyncConfig.xml", the installed "apptuning.cfg" and the
// older "AppSync.xml".
#include "AppSyncStore.h"

#include "AppText.h"
#include "AppTuningFile.h"
#include "AppSyncModeTables.h"
#include "IAppSync.h"
#include "IAppSyncAction.h"
#include "RecordText.h"
#include "StoreFiles.h"

#include <DebugPrint.h>
#include <IPlugin.h>
#include <IProduct.h>
#include <ResourceString.h>
#include <Utf8Text.h>
#include <StoreFileRead.h>
#include <XmlFile.h>

#include <shlobj.h>

#include <pugixml.hpp>

#include <set>
#include <sstream>

namespace VMK {
namespace {

constexpr wchar_t kConfigFile[] = L"AppsyncConfig.xml";
constexpr wchar_t kTuningFile[] = L"apptuning.cfg";
constexpr wchar_t kLegacyFile[] = L"\\Vellmark\\Solvane\\Appsync\\AppSync.xml";

std::wstring valueOf(const pugi::xml_node& node, const char* child)
{
    return fromUtf8(node.child(child).attribute("value").value());
}

bool endsWithExe(const std::wstring& name)
{
    return name.size() >= 4 && LowerCaseCopy(name.substr(name.size() - 4)) == L".exe";
}

// A decimal integer as the whole text; 0 for any other text.
int storedDecimalOr0(const std::wstring& text)
{
    if (text.empty())
        return 0;
    wchar_t* end = nullptr;
    const long value = std::wcstol(text.c_str(), &end, 10);
    return end != nullptr && *end == 0 ? static_cast<int>(value) : 0;
}

AppID readAppId(const pugi::xml_node& app)
{
    const pugi::xml_node appId = app.child("AppID");
    if (appId && appId.child("List")) {
        std::list<AppInfo> alternatives;
        for (const pugi::xml_node& entry : appId.child("List").children("ID")) {
            const std::wstring name = valueOf(entry, "name");
            const int uwp = storedDecimalOr0(valueOf(entry, "is_uwp"));
            const int kind = endsWithExe(name) ? (uwp != 0 ? 1 : 0) : 3;
            alternatives.emplace_back(name, valueOf(entry, "description"), kind, L"");
        }
        return AppID(alternatives);
    }
    const pugi::xml_node& source = appId ? appId : app;
    return AppID(valueOf(source, "name"), valueOf(source, "description"), L"", 0, 0);
}

void addStoredLeaf(pugi::xml_node parent, const char* name, const std::wstring& value)
{
    parent.append_child(name).append_attribute("value").set_value(toUtf8(value).c_str());
}

// The first text or CDATA node of the child.
std::wstring textOf(const pugi::xml_node& node, const char* child)
{
    for (const pugi::xml_node& part : node.child(child).children()) {
        if (part.type() == pugi::node_pcdata || part.type() == pugi::node_cdata)
            return fromUtf8(part.value());
    }
    return {};
}

// A declaration alone reads as an empty list.
bool isApplicationList(const pugi::xml_document& document)
{
    return !document.document_element() || document.child("AppSync");
}

std::vector<uint8_t> bytesOf(const pugi::xml_document& document)
{
    std::ostringstream text;
    // Every element on a line of its own, without indentation.
    document.save(text, "", pugi::format_indent, pugi::encoding_utf8);
    const std::string bytes = text.str();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace

DWORD AppSyncStore::load()
{
    Guard guard(*this);
    if (m_folder.empty())
        return 0;
    ++m_loads;
    m_records.clear();
    m_ids.clear();
    // Each record read keeps the id it had in this run; its icon is cached again with it.
    dropIcons();
    m_loading = true;
    m_actions.load(m_context);
    const StoreFileRead list = loadXml();
    if (list == StoreFileRead::Read)
        giveRecordsContextActions();
    if (list == StoreFileRead::Held && !m_listHeld) {
        m_listHeld = true;
        DebugPrint(L"VMK: the installed list stands in for %ls%ls, which is not saved over until it can be read\n",
                   m_folder.c_str(), kConfigFile);
    }
    const DWORD error = list == StoreFileRead::Read ? 0 : loadInstalledList();
    m_loading = false;
    // The changes no save has written yet (the list was held, or its write failed) are made again
    // on what was read, so that they stay in view; they are kept until a save writes them. Else
    // what was read stands.
    if (!m_listHeld && !m_saveFailed)
        m_sessionChanges.clear();
    replaySessionChanges();
    if (m_listHeld && list != StoreFileRead::Held) {
        // Read, or gone (kept aside, removed): nothing of the person's is lost by a save now.
        m_listHeld = false;
        if (!m_sessionChanges.empty())
            DebugPrint(L"VMK: %ls%ls can be saved again; the %u changes made meanwhile were made on what it holds\n",
                       m_folder.c_str(), kConfigFile, static_cast<unsigned>(m_sessionChanges.size()));
    } else if (!m_listHeld && !m_sessionChanges.empty()) {
        DebugPrint(L"VMK: %ls%ls was read again without the %u changes it could not be written with; they were made "
                   L"again on it and wait for a later save\n",
                   m_folder.c_str(), kConfigFile, static_cast<unsigned>(m_sessionChanges.size()));
    }
    return error;
}

DWORD AppSyncStore::loadInstalledList()
{
    std::vector<uint8_t> bytes;
    DWORD error = 0;
    if (!ReadWholeFile(m_folder + kTuningFile, bytes, error))
        return error;
    std::vector<AppTuningRecord> records;
    ParseAppTuningFile(bytes, records);
    if (!m_context.empty()) {
        if (m_actions.load(m_context)) {
            std::list<std::wstring> orphans;
            if (const std::list<AppActionRecord>* entries = m_actions.records(m_context)) {
                for (const AppActionRecord& entry : *entries) {
                    if (!applyNamedActions(records, entry))
                        orphans.push_back(RecordText(entry.key));
                }
            }
            for (const std::wstring& key : orphans)
                m_actions.remove(m_context, key);
        } else {
            std::vector<AppTuningRecord> legacy;
            if (importLegacy(legacy)) {
                m_actions.ensureContext(m_context);
                for (const AppTuningRecord& old : legacy) {
                    const std::wstring key = RecordText(old.key);
                    m_actions.set(m_context, key, RecordText(old.action));
                    AppActionRecord entry;
                    SetRecordText(entry.key, key);
                    SetRecordText(entry.text, RecordText(old.action));
                    if (!applyNamedActions(records, entry))
                        records.push_back(old);
                }
                // Written with the list, once its own file can be read.
                if (!m_listHeld)
                    m_actions.save(m_context);
            }
        }
    }
    if (!records.empty())
        add(records.data(), static_cast<int>(records.size()));
    return 0;
}

void AppSyncStore::replaySessionChanges()
{
    m_replaying = true;
    for (const SessionChange& change : m_sessionChanges) {
        if (change.removal) {
            const auto found = find(change.identity);
            if (found != m_records.end())
                remove(found->second.id);
            continue;
        }
        AppTuningRecord record = change.record;
        // A change made on another display chose that display's action; this one keeps its own.
        std::wstring own;
        if (change.context != m_context && m_actions.lookup(m_context, keyOf(change.identity), own))
            SetRecordText(record.action, own);
        if (put(change.identity, record))
            cacheIcon(record);
    }
    m_replaying = false;
}

void AppSyncStore::saveOtherContextsActions()
{
    std::set<std::wstring> contexts;
    for (const SessionChange& change : m_sessionChanges) {
        if (!change.removal && change.context != m_context && !change.context.empty())
            contexts.insert(change.context);
    }
    for (const std::wstring& context : contexts) {
        m_actions.load(context);
        for (const SessionChange& change : m_sessionChanges) {
            if (!change.removal && change.context == context)
                m_actions.set(context, keyOf(change.identity), RecordText(change.record.action));
        }
        m_actions.save(context);
    }
}

bool AppSyncStore::listFileStillHeld()
{
    const std::wstring path = m_folder + kConfigFile;
    const HANDLE file =
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        return false;
    }
    const DWORD error = GetLastError();
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool AppSyncStore::readHeldList()
{
    // Read whole only once it opens: a load while it is held would only build the stand-in again.
    if (!listFileStillHeld())
        load();
    if (!m_listHeld)
        return true;
    DebugPrint(L"VMK: %ls%ls still cannot be read; it was not saved, and %u changes wait in memory for a later save\n",
               m_folder.c_str(), kConfigFile, static_cast<unsigned>(m_sessionChanges.size()));
    return false;
}

bool AppSyncStore::applyNamedActions(std::vector<AppTuningRecord>& records, const AppActionRecord& entry)
{
    const std::wstring key = RecordText(entry.key);
    for (AppTuningRecord& record : records) {
        if (LowerCaseCopy(RecordText(record.key)) == LowerCaseCopy(key)) {
            SetRecordText(record.action, RecordText(entry.text));
            return true;
        }
    }
    return false;
}

void AppSyncStore::giveRecordsContextActions()
{
    const std::list<AppActionRecord>* entries = m_actions.records(m_context);
    if (entries == nullptr)
        return;
    for (auto& [id, record] : m_records) {
        const std::wstring key = LowerCaseCopy(RecordText(record.key));
        for (const AppActionRecord& entry : *entries) {
            if (LowerCaseCopy(RecordText(entry.key)) == key) {
                SetRecordText(record.action, RecordText(entry.text));
                break;
            }
        }
    }
}

StoreFileRead AppSyncStore::loadXml()
{
    pugi::xml_document document;
    const StoreFileRead read = readStoreFile(L"VMK", m_folder + kConfigFile, document, isApplicationList);
    if (read != StoreFileRead::Read)
        return read;
    for (const pugi::xml_node& app : document.child("AppSync").children("App")) {
        const AppID id = readAppId(app);
        AppTuningRecord record;
        record.size = kAppTuningRecordSize;
        SetRecordText(record.action, valueOf(app, "preset"));
        SetRecordText(record.key, id.path.empty() ? id.exeName : id.path);
        SetRecordText(record.name, valueOf(app, "displayname"));
        addWithId(id, record);
    }
    return StoreFileRead::Read;
}

bool AppSyncStore::save()
{
    Guard guard(*this);
    if (m_folder.empty())
        return false;
    // Saved over blind, the person's list would be lost.
    if (m_listHeld && !readHeldList())
        return false;
    if (!saveList(kNoRecord)) {
        DebugPrint(L"VMK: %ls%ls could not be written; the %u changes made since its last save stay in memory for a "
                   L"later save\n",
                   m_folder.c_str(), kConfigFile, static_cast<unsigned>(m_sessionChanges.size()));
        if (!m_context.empty())
            m_actions.save(m_context);
        m_saveFailed = true;
        return false;
    }
    m_saveFailed = false;
    saveOtherContextsActions();
    m_sessionChanges.clear();
    return m_context.empty() || m_actions.save(m_context);
}

bool AppSyncStore::saveList(int withoutId)
{
    Guard guard(*this);
    if (m_folder.empty())
        return false;
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AppSync");
    for (const auto& [id, record] : m_records) {
        if (record.id == withoutId)
            continue;
        pugi::xml_node app = root.append_child("App");
        pugi::xml_node appId = app.append_child("AppID");
        if (!id.alternatives.empty()) {
            pugi::xml_node list = appId.append_child("List");
            for (const AppInfo& alternative : id.alternatives) {
                pugi::xml_node entry = list.append_child("ID");
                addStoredLeaf(entry, "name", alternative.path);
                addStoredLeaf(entry, "description", alternative.name);
                addStoredLeaf(entry, "is_uwp", alternative.flag == 1 ? L"1" : L"0");
            }
        } else {
            addStoredLeaf(appId, "name", id.path.empty() ? id.exeName : id.path);
            addStoredLeaf(appId, "description", id.name.empty() ? id.exeName : id.name);
        }
        addStoredLeaf(app, "displayname", RecordText(record.name));
        addStoredLeaf(app, "preset", RecordText(record.action));
    }
    return ReplaceFileWith(m_folder + kConfigFile, bytesOf(document));
}

std::wstring AppSyncStore::legacyActionName(const std::wstring& profile)
{
    // A profile that is no number names no row: it gets the text of the rows beyond the table.
    constexpr unsigned kNoRow = 8;
    unsigned index = kNoRow;
    if (!profile.empty() && profile.size() <= 9 && profile.find_first_not_of(L"0123456789") == std::wstring::npos)
        index = static_cast<unsigned>(std::wcstoul(profile.c_str(), nullptr, 10));
    IAppSyncAction* engine = nullptr;
    if (m_product != nullptr) {
        if (auto* appSync = dynamic_cast<IAppSync*>(m_product->getPlugin(kAppSyncPluginId)))
            engine = appSync->getAction();
    }
    wchar_t name[kAppTuningTextLength] = {};
    if (engine != nullptr)
        return engine->getActionNameAt(index, name, kAppTuningTextLength);
    const std::wstring row = LegacyActionName(index);
    return row.empty() ? LoadResString(kNoChangeStringId, kNoChangeText) : row;
}

bool AppSyncStore::importLegacy(std::vector<AppTuningRecord>& out)
{
    wchar_t common[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, common)))
        return false;
    pugi::xml_document document;
    const std::wstring path = std::wstring(common) + kLegacyFile;
    const XmlFileLoad loaded = loadXmlFile(path, document);
    if (loaded == XmlFileLoad::Malformed || loaded == XmlFileLoad::Unreadable)
        DebugPrint(L"VMK: %ls cannot be read; nothing is imported from it\n", path.c_str());
    if (loaded != XmlFileLoad::Loaded)
        return false;
    for (const pugi::xml_node& app : document.child("AppSync").children()) {
        if (app.type() != pugi::node_element)
            continue;
        AppTuningRecord record;
        record.size = kAppTuningRecordSize;
        SetRecordText(record.name, textOf(app, "description"));
        SetRecordText(record.key, textOf(app, "name"));
        if (app.child("profile"))
            SetRecordText(record.action, legacyActionName(textOf(app, "profile")));
        out.push_back(record);
    }
    return true;
}

} // namespace VMK
