#include "Cookies.h"

#include <DebugPrint.h>

#include <map>
#include <mutex>

namespace VMK {
namespace {

// The process-wide store accepts a new value while it holds at most this many entries.
constexpr size_t kGlobalLimit = 200;

std::mutex& globalLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::wstring, std::wstring>& globalCookies()
{
    static std::map<std::wstring, std::wstring> cookies;
    return cookies;
}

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
            std::map<std::wstring, std::wstring> kept;
            m_page.copyTo(kept);
            kept.erase(name);
            m_page.clear();
            for (const auto& [key, text] : kept)
                m_page.set(key, text);
        }
        return false;
    }
    std::lock_guard guard(globalLock());
    if (value.empty()) {
        if (name == L"*")
            globalCookies().clear();
        else
            globalCookies().erase(name);
    } else if (globalCookies().size() <= kGlobalLimit) {
        globalCookies()[name] = value;
    } else {
        DebugPrint(L"[Cookies::set] too many cookies\n");
    }
    return true;
}

bool Cookies::get(const std::wstring& name, std::wstring& value)
{
    if (isPageName(name))
        return m_page.get(name, value);
    std::lock_guard guard(globalLock());
    auto found = globalCookies().find(name);
    if (found == globalCookies().end())
        return false;
    value = found->second;
    return true;
}

} // namespace VMK
