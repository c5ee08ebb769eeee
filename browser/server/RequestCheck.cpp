#include "RequestCheck.h"

#include "DialogPageHost.h"
#include "RandomToken.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace browser {
namespace {

// Entry keys handed out and not yet used: one per request to show the page, which the browser
// uses at once.
constexpr size_t kMostEntryKeys = 8;

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// "%41" -> "A"; nullopt for a "%" not followed by two hexadecimal digits.
std::optional<std::string> percentDecoded(std::string_view text)
{
    std::string decoded;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return std::nullopt;
        const int high = hexDigit(text[i + 1]);
        const int low = hexDigit(text[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// CON, PRN, AUX, NUL, COM1-9 and LPT1-9 name devices whatever extension follows them.
bool isDeviceName(std::string_view name)
{
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), [](unsigned char c) { return std::toupper(c); });
    if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL")
        return true;
    return base.size() == 4 && (base.compare(0, 3, "COM") == 0 || base.compare(0, 3, "LPT") == 0) && base[3] >= '1' &&
           base[3] <= '9';
}

} // namespace

RequestCheck::RequestCheck(int port, uint64_t dialog)
    : m_host("127.0.0.1:" + std::to_string(port)), m_origin("http://" + m_host),
      m_cookieName("monovue-" + std::to_string(port) + "-" + std::to_string(dialog)),
      m_cookiePath(DialogPageHost::prefixOf(dialog) + "/"), m_cookie(randomToken())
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
    // "a=1; monovue-41263-2=...; b=2"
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
    return m_cookieName + "=" + m_cookie + "; Path=" + m_cookiePath + "; HttpOnly; SameSite=Strict";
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

std::optional<std::string> RequestCheck::pictureFile(std::string_view relativePath, std::string_view folder)
{
    if (relativePath.size() <= folder.size() + 1 || relativePath.substr(0, folder.size()) != folder ||
        relativePath[folder.size()] != '/')
        return std::nullopt;
    const std::optional<std::string> name = percentDecoded(relativePath.substr(folder.size() + 1));
    if (!name || !(endsWith(*name, ".png") || endsWith(*name, ".jpg")) || isDeviceName(*name))
        return std::nullopt;
    for (const char c : *name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || std::strchr("/\\:*?\"<>|", c))
            return std::nullopt;
    }
    return name;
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
