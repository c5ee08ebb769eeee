#pragma once
// The applications a refresh never offers: the built-in ignore set of shell hosts and system
// processes, and the user's filter of removed applications, kept in "appsync_filter.xml".
// Both are ordered by AppIDKeyOrder and asked by a walk with AppID::compare.
#include "AppID.h"

#include <IChangeTarget.h>
#include <LockedSet.h>
#include <StoreFileRead.h>

#include <pugixml.hpp>

#include <string>

namespace VMK {

using AppIDSet = LockedSet<AppID, AppIDKeyOrder>;

// The ignore set; the brand's also holds the program itself.
std::set<AppID, AppIDKeyOrder> SystemIgnoreSet(bool brand);
// Whether the set holds the same application (compare == 0).
bool ContainsSameApp(const AppIDSet& set, const AppID& id);
// The filter file's entries; `out` is untouched unless it was read. A file that is no filter
// file is kept aside first (Absent); one that cannot be read now is left as it is (Held).
StoreFileRead ReadFilterFile(const std::wstring& path, std::set<AppID, AppIDKeyOrder>& out);
// Writes the entries in set order to a new file that then replaces the old one.
[[nodiscard]] bool WriteFilterFile(const std::wstring& path, const std::set<AppID, AppIDKeyOrder>& entries);

// One entry as the filter file holds it, an "AppID" element, appended to `parent`.
pugi::xml_node AppendFilterEntry(pugi::xml_node parent, const AppID& id);
// The identity of an entry element; false for one without a name.
bool ReadFilterEntry(const pugi::xml_node& entry, AppID& out);
// The key a change of the filter is noted under: the entry's name in lower case.
std::wstring FilterEntryKey(const AppID& id);
// The side file the previous version kept beside the filter file: a filter document of the
// entries removed meanwhile, standing for the whole filter when its root says "replaces" (a clear
// came first). Its changes are made on `into`; false for any other document.
bool TakeOlderFilterSideFile(const pugi::xml_document& side, IChangeTarget& into);
// Explorer's desktop: explorer in the Windows folder whose window is "Progman" or "WorkerW".
bool IsExplorerDesktop(const AppID& id);

} // namespace VMK
