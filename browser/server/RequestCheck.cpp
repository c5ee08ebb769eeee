#include "RequestCheck.h"

#include "RandomToken.h"

#include <cstring>

namespace browser {
namespace {

// Entry keys handed out and not yet used: one per request to show the page, which the browser
// uses at once.
constexpr size_t kMostEntryKeys = 8;

} // namespace

RequestCheck::RequestCheck(int port)
    : m_host("127.0.0.1:" + std::to_string(port)), m_origin("http://" + m_host),
      m_cookieName("monovue-" + std::to_string(port)), m_cookie(randomToken())
{
}

bool RequestCheck::hostAllowed(std::string_view host) const
{
    return host == m_host;
}

bool RequestCheck::originAllowed(const std::string* origin, bool required) const
{
    if (!origin)
        return !required;
    return *origin == m_origin;
}

std::string RequestCheck::mintEntryKey()
{
    std::string key = randomToken();
    std::lock_guard lock(m_mutex);
    if (m_entryKeys.size() == kMostEntryKeys)
        m_entryKeys.pop_front();
    m_entryKeys.push_back(key);
    return key;
}

bool RequestCheck::entryKeyValid(std::string_view key) const
{
    std::lock_guard lock(m_mutex);
    bool found = false;
    for (const std::string& waiting : m_entryKeys)
        found = sameSecret(waiting, key) || found;
    return found;
}

bool RequestCheck::redeemEntryKey(std::string_view key)
{
    std::lock_guard lock(m_mutex);
    for (auto it = m_entryKeys.begin(); it != m_entryKeys.end(); ++it) {
        if (sameSecret(*it, key)) {
            m_entryKeys.erase(it);
            return true;
        }
    }
    return false;
}

bool RequestCheck::cookieValid(const std::string* cookieHeader) const
{
    if (!cookieHeader)
        return false;
    // "a=1; monovue-41263=...; b=2"
    std::string_view rest(*cookieHeader);
    bool found = false;
    while (!rest.empty()) {
        const size_t end = rest.find(';');
        std::string_view pair = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        const size_t equals = pair.find('=');
        if (equals != std::string_view::npos && pair.substr(0, equals) == m_cookieName)
            found = sameSecret(pair.substr(equals + 1), m_cookie) || found;
    }
    return found;
}

std::string RequestCheck::setCookie() const
{
    return m_cookieName + "=" + m_cookie + "; Path=/; HttpOnly; SameSite=Strict";
}

std::optional<std::vector<std::string>> RequestCheck::pageFile(std::string_view relativePath)
{
    std::vector<std::string> names;
    size_t start = 0;
    while (start <= relativePath.size()) {
        size_t slash = relativePath.find('/', start);
        if (slash == std::string_view::npos)
            slash = relativePath.size();
        const std::string_view name = relativePath.substr(start, slash - start);
        if (name.empty() || name.front() == '.')
            return std::nullopt;
        for (char c : name) {
            const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                 c == '-' || c == '_' || c == '.';
            if (!allowed)
                return std::nullopt;
        }
        names.emplace_back(name);
        start = slash + 1;
    }
    return names;
}

bool sameSecret(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    unsigned char difference = 0;
    for (size_t i = 0; i < left.size(); ++i)
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    return difference == 0;
}

bool isPlainPageAddress(std::string_view address)
{
    if (address.substr(0, 17) != "http://127.0.0.1:")
        return false;
    for (char c : address) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             std::strchr("./:-_", c) != nullptr;
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace browser
