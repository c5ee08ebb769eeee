/*
 * Writes and reads the "cookie" element that the cookie file and its waiting changes share, and
 * replays the older side-file form into any change target.
 */
#include "CookieRecords.h"

#include <Utf8Text.h>

#include <cstring>

namespace VMK {

pugi::xml_node appendCookieRecord(pugi::xml_node parent, const std::wstring& name, const std::wstring& value)
{
    pugi::xml_node cookie = parent.append_child("cookie");
    cookie.append_attribute("key") = toUtf8(name).c_str();
    cookie.append_attribute("value") = toUtf8(value).c_str();
    return cookie;
}

std::wstring cookieNameOf(const pugi::xml_node& record)
{
    return fromUtf8(record.attribute("key").value());
}

std::wstring cookieValueOf(const pugi::xml_node& record)
{
    return fromUtf8(record.attribute("value").value());
}

bool takeOlderCookieChanges(const pugi::xml_document& side, IChangeTarget& into)
{
    const pugi::xml_node root = side.document_element();
    // Only the root's name decides whether the document is in this form.
    if (std::strcmp(root.name(), "pendingCookies") != 0)
        return false;
    if (root.attribute("cleared").as_bool(false))
        into.clear();
    for (const pugi::xml_node& change : root.children()) {
        // A set hands the target the whole element, from which it reads the value; children of
        // other names are skipped.
        if (std::strcmp(change.name(), "cookie") == 0)
            into.put(cookieNameOf(change), change);
        else if (std::strcmp(change.name(), "erased") == 0)
            into.remove(cookieNameOf(change));
    }
    return true;
}

} // namespace VMK
