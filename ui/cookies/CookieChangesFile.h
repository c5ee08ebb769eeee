#pragma once
// The cookie changes that "global_cookies.xml" could not take, kept beside it as
// "global_cookies.xml.pending" until it can: root "pendingCookies" (attribute "cleared" "1" when
// the store was emptied before them), a "cookie" with "key" and "value" for each name set, and
// an "erased" with "key" for each name removed.
#include "GlobalCookieStore.h"

#include <optional>
#include <string>

namespace VMK {

std::wstring cookieChangesPath(const std::wstring& cookieFile);
// False, and logged, when the side file could not be written.
[[nodiscard]] bool keepCookieChanges(const std::wstring& cookieFile, const GlobalCookieStore::Changes& changes);
// The changes kept beside the file; none when there is no side file, or one it cannot use (that
// one is kept aside as ".bad").
std::optional<GlobalCookieStore::Changes> readCookieChanges(const std::wstring& cookieFile);
// Once the file holds them.
void dropCookieChanges(const std::wstring& cookieFile);

} // namespace VMK
