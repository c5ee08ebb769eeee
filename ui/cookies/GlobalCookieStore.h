#pragma once
// The process-wide cookie store: every page's names that do not begin with "this.", shared by
// all presenters and by the load and save jobs on the product's worker. Each operation holds
// the store's lock once.
#include <map>
#include <string>

namespace VMK::GlobalCookieStore {

using Entries = std::map<std::wstring, std::wstring>; // in name order

// Inserts or replaces the value while the store holds at most `limit` entries; false, and
// nothing changed, when it holds more.
bool setWhileAtMost(const std::wstring& name, const std::wstring& value, size_t limit);
bool get(const std::wstring& name, std::wstring& value);
void erase(const std::wstring& name);
void clear();
Entries copy();
// Takes `entries` in place of everything it held.
void replaceAll(Entries entries);

} // namespace VMK::GlobalCookieStore
