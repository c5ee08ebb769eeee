/*
 * Sends each name to the page's own map or to the process-wide store; an empty value removes the
 * name, and "this.*" or "*" empties the matching store.
 */
#include "Cookies.h"

#include "GlobalCookieStore.h"

#include <FrameworkTrace.h>

#include <map>

namespace VMK {
namespace {

// The process-wide store accepts a new value while it holds at most this many entries.
constexpr size_t kGlobalLimit = 200;

bool isPageName(const std::wstring& name)
{
    return name.rfind(L"this.", 0) == 0;
}

} // namespace

bool Cookies::set(const std::wstring& name, const std::wstring& value)
{
    if (isPageName(name)) {
        if (!value.empty()) {
            m_page.set(name, value);
        } else if (name == L"this.*") {
            m_page.clear();
        } else {
            // The page map is rebuilt without the name: copied out, cleared and refilled.
            std::map<std::wstring, std::wstring> kept;
            m_page.copyTo(kept);
            kept.erase(name);
            m_page.clear();
            for (const auto& [key, text] : kept)
                m_page.set(key, text);
        }
        return false;
    }
    if (value.empty()) {
        if (name == L"*")
            GlobalCookieStore::clear();
        else
            GlobalCookieStore::erase(name);
    } else if (!GlobalCookieStore::setWhileAtMost(name, value, kGlobalLimit)) {
        traceError(L"[Cookies::set] too many cookies\n");
    }
    return true;
}

bool Cookies::get(const std::wstring& name, std::wstring& value)
{
    if (isPageName(name))
        return m_page.get(name, value);
    return GlobalCookieStore::get(name, value);
}

} // namespace VMK
