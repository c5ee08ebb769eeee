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

bool isPendingList(const pugi::xml_document& document)
{
    return !document.document_element() || document.child("AppSyncPending");
}

// One application as the list holds it: its identity, display name and action.
pugi::xml_node appendApp(pugi::xml_node parent, const AppID& id, const AppTuningRecord& record)
{
    pugi::xml_node app = parent.append_child("App");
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
    return app;
}

// The record of an application element, as the list holds it.
AppTuningRecord recordOf(const pugi::xml_node& app, const AppID& id)
{
    AppTuningRecord record;
    record.size = kAppTuningRecordSize;
    SetRecordText(record.action, valueOf(app, "preset"));
    SetRecordText(record.key, id.path.empty() ? id.exeName : id.path);
    SetRecordText(record.name, valueOf(app, "displayname"));
    return record;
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
    if (takePendingChanges())
        m_replayPending = true;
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
                    saveActions(m_context);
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
        saveActions(context);
    }
}

bool AppSyncStore::saveActions(const std::wstring& context)
{
    if (m_actions.save(context))
        return true;
    DebugPrint(L"VMK: the actions of %ls could not be written to %ls (%u)\n", context.c_str(), m_folder.c_str(),
               static_cast<unsigned>(GetLastError()));
    return false;
}

std::wstring AppSyncStore::pendingPath() const
{
    return m_folder + kConfigFile + kPendingSuffix;
}

bool AppSyncStore::takePendingChanges()
{
    if (m_pendingTaken)
        return false;
    m_pendingTaken = true;
    pugi::xml_document document;
    if (readStoreFile(L"VMK", pendingPath(), document, isPendingList) != StoreFileRead::Read)
        return false;
    size_t taken = 0;
    for (const pugi::xml_node& app : document.child("AppSyncPending").children("App")) {
        SessionChange change;
        change.identity = readAppId(app);
        change.record = recordOf(app, change.identity);
        SetRecordText(change.record.key, LowerCaseCopy(RecordText(change.record.key)));
        change.context = valueOf(app, "context");
        change.removal = valueOf(app, "removed") == L"1";
        m_sessionChanges.push_back(change);
        ++taken;
    }
    DebugPrint(L"VMK: %u changes the last run could not write to %ls%ls are made on it now\n",
               static_cast<unsigned>(taken), m_folder.c_str(), kConfigFile);
    return taken > 0;
}

bool AppSyncStore::keepPendingChanges()
{
    Guard guard(*this);
    if (m_folder.empty())
        return true;
    if (m_sessionChanges.empty()) {
        DeleteFileW(pendingPath().c_str());
        return true;
    }
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AppSyncPending");
    for (const SessionChange& change : m_sessionChanges) {
        pugi::xml_node app = appendApp(root, change.identity, change.record);
        addStoredLeaf(app, "context", change.context);
        if (change.removal)
            addStoredLeaf(app, "removed", L"1");
    }
    if (!ReplaceFileWith(pendingPath(), bytesOf(document))) {
        DebugPrint(L"VMK: %ls could not be written (%u); the %u changes that wait for %ls%ls are lost\n",
                   pendingPath().c_str(), static_cast<unsigned>(GetLastError()),
                   static_cast<unsigned>(m_sessionChanges.size()), m_folder.c_str(), kConfigFile);
        return false;
    }
    DebugPrint(L"VMK: the %u changes that wait for %ls%ls are kept in %ls for the next start\n",
               static_cast<unsigned>(m_sessionChanges.size()), m_folder.c_str(), kConfigFile, pendingPath().c_str());
    return true;
}

bool AppSyncStore::changesWait()
{
    Guard guard(*this);
    return !m_sessionChanges.empty() && (m_listHeld || m_saveWaiting);
}

bool AppSyncStore::listFileStillHeld()
{
    const DWORD error = ReadOpenError(m_folder + kConfigFile);
    return error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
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
        AppTuningRecord record = recordOf(app, id);
        addWithId(id, record);
    }
    return StoreFileRead::Read;
}

SaveAnswer AppSyncStore::save()
{
    Guard guard(*this);
    if (m_folder.empty())
        return SaveAnswer::refused(ERROR_PATH_NOT_FOUND);
    // No list read yet (no display's context loaded) and nothing changed: written, the file
    // would lose what the person has in it.
    if (m_loads == 0 && m_sessionChanges.empty())
        return SaveAnswer::written();
    // Saved over blind, the person's list would be lost; with no change made there is nothing
    // to lose by waiting for it.
    if (m_listHeld && !readHeldList())
        return m_sessionChanges.empty() ? SaveAnswer::written() : SaveAnswer::waiting();
    if (!saveList(kNoRecord)) {
        const SaveAnswer answer = FailedWriteAnswer(m_folder + kConfigFile, GetLastError());
        DebugPrint(L"VMK: %ls%ls could not be written (%u); the %u changes made since its last save stay in memory for "
                   L"a later save\n",
                   m_folder.c_str(), kConfigFile, static_cast<unsigned>(answer.error),
                   static_cast<unsigned>(m_sessionChanges.size()));
        if (!m_context.empty())
            saveActions(m_context);
        m_saveFailed = true;
        m_saveWaiting = answer.outcome == SaveOutcome::Waiting;
        return answer;
    }
    m_saveFailed = false;
    m_saveWaiting = false;
    saveOtherContextsActions();
    m_sessionChanges.clear();
    // The list holds what a former run could not write.
    if (!DeleteFileW(pendingPath().c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
        DebugPrint(L"VMK: %ls, written into the list, could not be removed (%u)\n", pendingPath().c_str(),
                   static_cast<unsigned>(GetLastError()));
    if (!m_context.empty() && !saveActions(m_context))
        return SaveAnswer::refused(GetLastError());
    return SaveAnswer::written();
}

bool AppSyncStore::saveList(int withoutId)
{
    Guard guard(*this);
    if (m_folder.empty())
        return false;
    pugi::xml_document document;
    pugi::xml_node root = document.append_child("AppSync");
    for (const auto& [id, record] : m_records) {
        if (record.id != withoutId)
            appendApp(root, id, record);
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
