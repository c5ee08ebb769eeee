/*
 * Keeps one list of action records per context and mirrors each list to its own file. load
 * replaces a list from disk, save rewrites the file from the list, and lookup, hasKey, set and
 * remove work on the lists in memory. lookup matches keys loosely, while hasKey, set and remove
 * compare the whole key ignoring ASCII case. So set can append a second record for an application
 * that lookup already finds.
 */
#include "AppActionStore.h"

#include "AppActionFile.h"
#include "AppText.h"
#include "RecordText.h"
#include "StoreFiles.h"

#include <PathComponent.h>

namespace VMK {
namespace {

// A stored application user model id matches when both its package and publisher parts occur in
// the key, as case-sensitive substrings. Any other stored key matches when it equals the key
// ignoring ASCII case, or when the file name GetLowerFileName takes from it does.
bool keyMatches(const std::wstring& stored, const std::wstring& key)
{
    if (IsAppUserModelId(stored)) {
        std::wstring package;
        std::wstring publisher;
        SplitAppUserModelId(stored, package, publisher);
        return key.find(package) != std::wstring::npos && key.find(publisher) != std::wstring::npos;
    }
    if (EqualsIgnoringAsciiCase(stored, key))
        return true;
    std::wstring fileName;
    return GetLowerFileName(stored, fileName) && EqualsIgnoringAsciiCase(fileName, key);
}

} // namespace

std::wstring AppActionStore::filePath(const std::wstring& context) const
{
    // No separator is inserted, so the folder must carry its own trailing separator.
    return m_folder + safePathComponent(context) + L"_appsyncAction.cfg";
}

bool AppActionStore::lookup(const std::wstring& context, const std::wstring& key, std::wstring& out) const
{
    const auto list = m_lists.find(context);
    if (list == m_lists.end())
        return false;
    // List order decides: the first matching record wins, so an earlier loose match hides a later
    // exact one.
    for (const AppActionRecord& record : list->second) {
        if (keyMatches(RecordText(record.key), key)) {
            out = RecordText(record.text);
            return true;
        }
    }
    return false;
}

bool AppActionStore::hasKey(const std::wstring& context, const std::wstring& key) const
{
    const auto list = m_lists.find(context);
    if (list == m_lists.end())
        return false;
    for (const AppActionRecord& record : list->second) {
        if (EqualsIgnoringAsciiCase(RecordText(record.key), key))
            return true;
    }
    return false;
}

void AppActionStore::set(const std::wstring& context, const std::wstring& key, const std::wstring& text)
{
    const auto list = m_lists.find(context);
    // A context that was never loaded or ensured gets nothing; set does not create it.
    if (list == m_lists.end())
        return;
    for (AppActionRecord& record : list->second) {
        if (EqualsIgnoringAsciiCase(RecordText(record.key), key)) {
            SetRecordText(record.text, text);
            return;
        }
    }
    // The new record is appended at the end, so lookup reaches it only after every older record.
    AppActionRecord record;
    SetRecordText(record.text, text);
    SetRecordText(record.key, key);
    list->second.push_back(record);
}

void AppActionStore::remove(const std::wstring& context, const std::wstring& key)
{
    const auto list = m_lists.find(context);
    if (list == m_lists.end())
        return;
    for (auto it = list->second.begin(); it != list->second.end(); ++it) {
        if (EqualsIgnoringAsciiCase(RecordText(it->key), key)) {
            // Only the first record with the key is removed, and the loop ends right after the
            // erase, before the invalidated iterator would be used.
            list->second.erase(it);
            return;
        }
    }
}

const std::list<AppActionRecord>* AppActionStore::records(const std::wstring& context) const
{
    const auto list = m_lists.find(context);
    return list == m_lists.end() ? nullptr : &list->second;
}

bool AppActionStore::load(const std::wstring& context)
{
    // operator[] creates the list when it is missing. So after load the context exists and is
    // empty even when the folder is empty or the file cannot be read.
    std::list<AppActionRecord>& list = m_lists[context];
    list.clear();
    if (m_folder.empty())
        return false;
    std::vector<uint8_t> bytes;
    DWORD error = 0;
    if (!ReadWholeFile(filePath(context), bytes, error))
        return false;
    // A parse failure is not reported: the list stays empty and load still returns true.
    ParseAppActionFile(bytes, list);
    return true;
}

bool AppActionStore::save(const std::wstring& context)
{
    if (m_folder.empty())
        return false;
    // operator[] here creates a missing context, which is then written as a file with a header and
    // no records.
    return ReplaceFileWith(filePath(context), FormatAppActionFile(m_lists[context]));
}

} // namespace VMK
