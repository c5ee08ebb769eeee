#pragma once
// The action names of the applications per context (a display's identity, or the one context
// of every display): what each application sets on the displays of that context, kept in a
// file per context. It has no lock of its own: the application store reaches it under its lock.
#include "AppActionRecord.h"

#include <list>
#include <map>
#include <string>

namespace VMK {

class AppActionStore {
public:
    // "<folder><context>_appsyncAction.cfg"; an empty folder keeps nothing on disk.
    void setFolder(const std::wstring& folder) { m_folder = folder; }
    // The action file of the context: the context (a display identity carrying the monitor's
    // serial) made one safe file-name component.
    std::wstring filePath(const std::wstring& context) const;

    // The text of the first record that names the application: a stored application user model
    // id by its package and publisher parts within the key; any other stored key equal to the
    // key, or by its file name. False, `out` untouched, when none does.
    bool lookup(const std::wstring& context, const std::wstring& key, std::wstring& out) const;
    // Whether the context has a record with exactly this key (ignoring ASCII case).
    bool hasKey(const std::wstring& context, const std::wstring& key) const;
    // Gives the record of the key the text, appending one when the context has none; a context
    // that does not exist is left alone.
    void set(const std::wstring& context, const std::wstring& key, const std::wstring& text);
    void remove(const std::wstring& context, const std::wstring& key);
    // The context gets a list (empty) when it has none.
    void ensureContext(const std::wstring& context) { m_lists[context]; }
    const std::list<AppActionRecord>* records(const std::wstring& context) const;

    // Replaces the context's list by its file's records; true when the file could be opened
    // (a file that does not add up leaves the list empty).
    bool load(const std::wstring& context);
    // Writes the context's list to its file, replacing it whole.
    [[nodiscard]] bool save(const std::wstring& context);

private:
    std::wstring m_folder;
    std::map<std::wstring, std::list<AppActionRecord>> m_lists;
};

} // namespace VMK
