#pragma once
// The process-wide cookie store: every page's names that do not begin with "this.", shared by
// all presenters and by the load and save jobs on the product's worker. Each operation holds
// the store's lock once.
#include <map>
#include <optional>
#include <string>

namespace VMK::GlobalCookieStore {

using Entries = std::map<std::wstring, std::wstring>; // in name order

// Inserts or replaces the value while the store holds at most `limit` entries; false, and
// nothing changed, when it holds more.
[[nodiscard]] bool setWhileAtMost(const std::wstring& name, const std::wstring& value, size_t limit);
bool get(const std::wstring& name, std::wstring& value);
void erase(const std::wstring& name);
void clear();
Entries copy();
// Takes `entries` in place of everything it held.
void replaceAll(Entries entries);

// While the cookie file cannot be read, each change is also noted, so that it can be made again
// on what the file holds once it can be: on, from now on (what was noted before is forgotten)
// until takeFileEntries; off, nothing is noted.
void noteChanges(bool on);
// Whether changes are being noted (the file has not been read since noteChanges).
bool notingChanges();
// The file's entries with the changes noted made on them, in place of everything the store
// held; noting stops.
void takeFileEntries(Entries fileEntries);

// The changes noted: each name's last value (none: erased), and whether the store was emptied
// before them.
struct Changes {
    bool cleared = false;
    std::map<std::wstring, std::optional<std::wstring>> values;
};
Changes notedChanges();
// Made on the store and noted, as if made while noting (which goes on): the changes an earlier
// run could not save.
void resumeChanges(const Changes& changes);
// Noted from now on as the store emptied and filled again with all it holds: a file that could
// not be written owes the whole store.
void noteWholeStore();

} // namespace VMK::GlobalCookieStore
