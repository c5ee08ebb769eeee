// The cookie store as far as these tests need it: "this." names kept per page, all others in
// one process-wide map.
#include <cookies/Cookies.h>

#include <map>
#include <mutex>

namespace {

std::mutex globalLock;
std::map<std::wstring, std::wstring> globalCookies;

bool isPageName(const std::wstring& name)
{
    return name.rfind(L"this.", 0) == 0;
}

} // namespace

bool VMK::Cookies::set(const std::wstring& name, const std::wstring& value)
{
    if (isPageName(name)) {
        m_page.set(name, value);
        return false;
    }
    std::lock_guard<std::mutex> guard(globalLock);
    globalCookies[name] = value;
    return true;
}

bool VMK::Cookies::get(const std::wstring& name, std::wstring& value)
{
    if (isPageName(name))
        return m_page.get(name, value);
    std::lock_guard<std::mutex> guard(globalLock);
    auto found = globalCookies.find(name);
    if (found == globalCookies.end())
        return false;
    value = found->second;
    return true;
}
