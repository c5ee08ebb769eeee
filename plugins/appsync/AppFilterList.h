#pragma once
// The applications a refresh never offers: the built-in ignore set of shell hosts and system
// processes, and the user's filter of removed applications, kept in "appsync_filter.xml".
// Both are ordered by AppIDKeyOrder and asked by a walk with AppID::compare.
#include "AppID.h"

#include <LockedSet.h>
#include <StoreFileRead.h>

#include <string>

namespace VMK {

using AppIDSet = LockedSet<AppID, AppIDKeyOrder>;

// The ignore set; the brand's also holds the program itself.
std::set<AppID, AppIDKeyOrder> SystemIgnoreSet(bool brand);
// Whether the set holds the same application (compare == 0).
bool ContainsSameApp(const AppIDSet& set, const AppID& id);
// The filter file's entries; `out` is untouched unless it was read. A file that is no filter
// file is kept aside first (Absent); one that cannot be read now is left as it is (Held).
// `replacesAll`, where asked, tells whether the file was written to stand for the whole filter
// (a side file kept after a clear) rather than entries to add to it.
StoreFileRead ReadFilterFile(const std::wstring& path, std::set<AppID, AppIDKeyOrder>& out,
                             bool* replacesAll = nullptr);
// Writes the entries in set order to a new file that then replaces the old one; `replacesAll`
// marks a side file whose entries are the whole filter.
[[nodiscard]] bool WriteFilterFile(const std::wstring& path, const std::set<AppID, AppIDKeyOrder>& entries,
                                   bool replacesAll = false);
// Explorer's desktop: explorer in the Windows folder whose window is "Progman" or "WorkerW".
bool IsExplorerDesktop(const AppID& id);

} // namespace VMK
