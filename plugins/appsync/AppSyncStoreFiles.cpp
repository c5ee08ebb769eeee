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

// The records as the waiting changes are made on them. An application put by a change made on
// another display keeps the action this display has for it; the action chosen there goes to that
// display's action file with the list.
class AppSyncStore::ListChanges : public IChangeTarget {
public:
    explicit ListChanges(AppSyncStore& store) : m_store(store) {}

    void put(const std::wstring&, const pugi::xml_node& app) override
    {
        const AppID id = readAppId(app);
        AppTuningRecord record = recordOf(app, id);
        SetRecordText(record.key, LowerCaseCopy(RecordText(record.key)));
        const std::wstring context = valueOf(app, "context");
        const std::wstring key = keyOf(id);
        if (context != m_store.m_context) {
            if (!context.empty())
                m_store.m_otherActions[context][key] = RecordText(record.action);
            std::wstring own;
            if (m_store.m_actions.lookup(m_store.m_context, key, own))
                SetRecordText(record.action, own);
        }
        if (m_store.put(id, record))
            m_store.cacheIcon(record);
    }
    void remove(const std::wstring& key) override
    {
        for (auto it = m_store.m_records.begin(); it != m_store.m_records.end(); ++it) {
            if (LowerCaseCopy(keyOf(it->first)) == key) {
                m_store.remove(it->second.id);
                return;
            }
        }
    }
    void clear() override
    {
        std::vector<int> ids;
        for (const auto& [id, record] : m_store.m_records)
            ids.push_back(record.id);
        for (const int id : ids)
            m_store.remove(id);
    }

private:
    AppSyncStore& m_store;
};

bool TakeOlderAppListSideFile(const pugi::xml_document& side, IChangeTarget& into)
{
    const pugi::xml_node root = side.child("AppSyncPending");
    if (!root)
        return false;
    for (const pugi::xml_node& app : root.children("App")) {
        const AppID id = readAppId(app);
        const std::wstring key = LowerCaseCopy(id.path.empty() ? id.exeName : id.path);
        if (valueOf(app, "removed") == L"1")
            into.remove(key);
        else
            into.put(key, app);
    }
    return true;
}

void AppSyncStore::notePut(const AppID& id, const AppTuningRecord& record)
{
    pugi::xml_document document;
    pugi::xml_node app = appendApp(document, id, record);
    addStoredLeaf(app, "context", m_context);
    auto held = m_changes.hold();
    m_changes.put(LowerCaseCopy(keyOf(id)), app);
    m_unwritten = true;
}

DWORD AppSyncStore::load()
{
    Guard guard(*this);
    if (m_folder.empty())
        return 0;
    StoreFileRead read = StoreFileRead::Absent;
    DWORD error = 0;
    const size_t made = loadList(read, error);
    // Made on the list as it reads, the changes that waited are written with it now.
    if (made != 0 && read != StoreFileRead::Held)
        m_switchSave = writeList(kNoRecord);
    return error;
}

size_t AppSyncStore::loadList(StoreFileRead& read, DWORD& error)
{
    ++m_loads;
    m_records.clear();
    m_ids.clear();
    // Each record read keeps the id it had in this run; its icon is cached again with it.
    dropIcons();
    m_loading = true;
    m_actions.load(m_context);
    read = loadXml();
    if (read == StoreFileRead::Read)
        giveRecordsContextActions();
    if (read == StoreFileRead::Held && !m_listHeld)
        DebugPrint(L"VMK: the installed list stands in for %ls%ls, which is not saved over until it can be read\n",
                   m_folder.c_str(), kAppListFile);
    m_listHeld = read == StoreFileRead::Held;
    error = read == StoreFileRead::Read ? 0 : loadInstalledList();
    m_loading = false;
    // The changes no write of the list holds yet (this run's, and those a former run kept beside
    // it) are made on what was read, so that they stay in view until a write takes them.
    m_otherActions.clear();
    ListChanges target(*this);
    m_replaying = true;
    const size_t made = m_changes.replay(target, !m_listHeld);
    m_replaying = false;
    m_unwritten = made != 0;
    if (made != 0)
        DebugPrint(L"VMK: %u changes that wait for %ls%ls were made on %ls\n", static_cast<unsigned>(made),
                   m_folder.c_str(), kAppListFile, m_listHeld ? L"the installed list standing in" : L"it");
    // Held, the list is looked at again every few seconds: it is shown, and what waits for it
    // written, once the other program lets go.
    if (m_listHeld)
        (void)m_changes.keep(ERROR_SHARING_VIOLATION);
    return made;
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

void AppSyncStore::saveOtherContextsActions()
{
    for (const auto& [context, actions] : m_otherActions) {
        if (context == m_context)
            continue;
        m_actions.load(context);
        for (const auto& [key, action] : actions)
            m_actions.set(context, key, action);
        saveActions(context);
    }
    m_otherActions.clear();
}

bool AppSyncStore::saveActions(const std::wstring& context)
{
    if (m_actions.save(context))
        return true;
    DebugPrint(L"VMK: the actions of %ls could not be written to %ls (%u)\n", context.c_str(), m_folder.c_str(),
               static_cast<unsigned>(GetLastError()));
    return false;
}

bool AppSyncStore::changesWait()
{
    Guard guard(*this);
    return m_unwritten && m_changes.waiting();
}

void AppSyncStore::setWriter(WaitingChangesWriter writer)
{
    m_changes.setWriter(std::move(writer));
}

void AppSyncStore::atExit()
{
    // Not under the store's lock: the last write takes it.
    m_changes.atExit();
    Guard guard(*this);
    // A list the system refused keeps what it could not take beside it too, for the next start.
    if (m_unwritten && !m_changes.waiting())
        (void)m_changes.keep(m_lastError);
}

bool AppSyncStore::listFileStillHeld()
{
    const DWORD error = ReadOpenError(m_folder + kAppListFile);
    return error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND;
}

bool AppSyncStore::readHeldList()
{
    // Read whole only once it opens: a load while it is held would only build the stand-in again.
    if (!listFileStillHeld()) {
        StoreFileRead read = StoreFileRead::Absent;
        DWORD error = 0;
        loadList(read, error);
    }
    if (!m_listHeld)
        return true;
    DebugPrint(L"VMK: %ls%ls still cannot be read; it was not saved%ls\n", m_folder.c_str(), kAppListFile,
               m_unwritten ? L", and the changes made meanwhile wait for it" : L"");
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
    const StoreFileRead read = readStoreFile(L"VMK", m_folder + kAppListFile, document, isApplicationList);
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
    if (!m_changes.fileRead()) {
        // No list read yet (no display's context loaded) and nothing changed: written, the file
        // would lose what the person has in it, and what a former run kept beside it is left for
        // a run that reads the list.
        if (m_loads == 0 && !m_unwritten)
            return SaveAnswer::written();
        // Saved over blind, the person's list would be lost.
        if (!readHeldList())
            return keepWhileHeld();
    }
    return writeList(kNoRecord);
}

SaveAnswer AppSyncStore::keepWhileHeld()
{
    const SaveAnswer answer = m_changes.keep(ERROR_SHARING_VIOLATION);
    // With no change made there is nothing to lose by waiting for the list.
    return m_unwritten ? answer : SaveAnswer::written();
}

SaveAnswer AppSyncStore::writeList(int withoutId)
{
    const WaitingChanges::Mark mark = m_changes.mark();
    if (!saveList(withoutId)) {
        const DWORD error = GetLastError();
        const SaveAnswer answer = FailedWriteAnswer(m_folder + kAppListFile, error);
        DebugPrint(L"VMK: %ls%ls could not be written (%u)%ls\n", m_folder.c_str(), kAppListFile,
                   static_cast<unsigned>(answer.error),
                   m_unwritten ? L"; the changes made since its last save wait for a later one" : L"");
        if (!m_context.empty())
            saveActions(m_context);
        m_lastError = error;
        // Held by another program, the changes wait beside it; refused, in memory for a later
        // save (and beside it from the exit on).
        return answer.isWaiting() ? m_changes.keep(error) : answer;
    }
    m_changes.taken(mark);
    m_unwritten = false;
    saveOtherContextsActions();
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
    return ReplaceFileWith(m_folder + kAppListFile, bytesOf(document));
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
