#pragma once
// One cookie as the cookie file and the changes that wait for it keep it: an element "cookie"
// with the attribute "key" (the name) and then "value".
#include <IChangeTarget.h>

#include <pugixml.hpp>

#include <string>

namespace VMK {

pugi::xml_node appendCookieRecord(pugi::xml_node parent, const std::wstring& name, const std::wstring& value);
// An absent attribute reads as empty text.
std::wstring cookieNameOf(const pugi::xml_node& record);
std::wstring cookieValueOf(const pugi::xml_node& record);

// The changes the cookies kept beside their file in the program's earlier form: root
// "pendingCookies" (attribute "cleared" "1" when the store was emptied before them), a "cookie"
// for each name set and an "erased" with "key" for each name removed. False for any other
// document.
bool takeOlderCookieChanges(const pugi::xml_document& side, IChangeTarget& into);

} // namespace VMK
