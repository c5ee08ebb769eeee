#pragma once
// The process-wide cookie store: every page's names that do not begin with "this.", shared by
// all presenters and by the load and save jobs on the product's worker. Each operation holds
// the store's lock once. Every change the pages make is also noted with the keeper of the
// changes that wait for the cookie file, together with the change, so that a load or a save
// never comes between the two.
#include <WaitingChanges.h>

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

// The keeper of the changes that wait for the cookie file.
WaitingChanges& waitingChanges();
// The store takes what the file holds (`fromFile`; nothing when no file could be read, then the
// store stands as it is) with the waiting changes made on it; `fileRead` tells whether that was
// the cookie file itself. The number of changes made.
size_t load(std::optional<Entries> fromFile, bool fileRead);
// A copy for the file, and the mark of the changes it holds.
Entries copyForWrite(WaitingChanges::Mark& mark);

} // namespace VMK::GlobalCookieStore
