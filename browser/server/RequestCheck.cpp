#include "RequestCheck.h"

namespace browser {

RequestCheck::RequestCheck(std::string token, int port)
    : m_token(std::move(token)), m_host("127.0.0.1:" + std::to_string(port)), m_origin("http://" + m_host)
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

std::optional<std::string> RequestCheck::pathAfterToken(std::string_view path) const
{
    if (path.size() < m_token.size() + 2 || path[0] != '/' || path[m_token.size() + 1] != '/')
        return std::nullopt;
    if (!sameSecret(path.substr(1, m_token.size()), m_token))
        return std::nullopt;
    return std::string(path.substr(m_token.size() + 2));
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

} // namespace browser
