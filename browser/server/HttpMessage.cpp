/*
 * Turns the bytes of an HTTP/1.x request head into an HttpRequest, and an HttpResponse into the
 * head written before its body. parseRequestHead finds the blank line that ends the head. It then
 * checks the request line and each header field, and derives keep-alive and the body's length from
 * Connection and Content-Length. Small helpers compare names without case and check each
 * character. setHeader keeps one value per header name, and responseHead writes those headers
 * after the status line, adding Content-Length and Connection itself.
 */
#include "HttpMessage.h"

#include <cctype>

namespace browser {
namespace {

bool sameNoCase(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i) {
        // Casting to unsigned char keeps tolower defined for bytes above 0x7F; only ASCII letters
        // change case.
        if (std::tolower(static_cast<unsigned char>(left[i])) != std::tolower(static_cast<unsigned char>(right[i])))
            return false;
    }
    return true;
}

bool isTokenCharacter(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    // Blanks, colons and control bytes are not token characters, so a field written "Host : x" is
    // refused.
    return std::isalnum(byte) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

std::string_view trimmed(std::string_view text)
{
    // Only blanks and tabs are stripped, so "  text/html\t" becomes "text/html".
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// Field values may hold visible characters, blanks and tabs; no control characters.
bool isFieldValue(std::string_view value)
{
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t') || byte == 0x7F)
            return false;
    }
    return true;
}

const char* reasonOf(int status)
{
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 303: return "See Other";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 411: return "Length Required";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    // Statuses not listed still get a reason phrase, e.g. 500 is written as "HTTP/1.1 500 Status".
    default: return "Status";
    }
}

} // namespace

const std::string* HttpRequest::header(std::string_view name) const
{
    // A linear search, so with duplicate names the first one listed is returned.
    for (const auto& [key, value] : headers) {
        if (sameNoCase(key, name))
            return &value;
    }
    return nullptr;
}

RequestHeadParse parseRequestHead(std::string_view received, HttpRequest& request)
{
    using Outcome = RequestHeadParse::Outcome;
    RequestHeadParse parse;
    const size_t end = received.find("\r\n\r\n");
    if (end == std::string_view::npos) {
        // Without the ending blank line, more than kLargestRequestHead bytes already means the
        // head cannot fit once it comes.
        parse.outcome = received.size() > kLargestRequestHead ? Outcome::headTooLarge : Outcome::incomplete;
        return parse;
    }
    // The four bytes of the blank line count towards the limit.
    if (end + 4 > kLargestRequestHead) {
        parse.outcome = Outcome::headTooLarge;
        return parse;
    }
    parse.headLength = end + 4;
    // Every early return below reports malformed unless it sets another outcome first.
    parse.outcome = Outcome::malformed;
    // Resetting keeps fields from an earlier parse into the same object from surviving.
    request = HttpRequest();

    std::string_view head = received.substr(0, end);
    const size_t lineEnd = head.find("\r\n");
    const std::string_view line = head.substr(0, lineEnd);
    // With no CRLF the head is only the request line and has no fields.
    head = lineEnd == std::string_view::npos ? std::string_view() : head.substr(lineEnd + 2);

    // "METHOD /target HTTP/1.x", single blanks.
    const size_t firstBlank = line.find(' ');
    const size_t secondBlank = firstBlank == std::string_view::npos ? firstBlank : line.find(' ', firstBlank + 1);
    if (secondBlank == std::string_view::npos || line.find(' ', secondBlank + 1) != std::string_view::npos)
        return parse;
    const std::string_view method = line.substr(0, firstBlank);
    const std::string_view target = line.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    const std::string_view version = line.substr(secondBlank + 1);
    if (method.empty() || target.empty() || target.front() != '/')
        return parse;
    for (char c : method) {
        if (!isTokenCharacter(c))
            return parse;
    }
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        // Blanks, control bytes, DEL and non-ASCII bytes are all refused in the target.
        if (byte <= 0x20 || byte >= 0x7F)
            return parse;
    }
    if (version != "HTTP/1.1" && version != "HTTP/1.0")
        return parse;
    request.method = method;
    const size_t question = target.find('?');
    // "/a?b=1" gives the path "/a" and the query "b=1"; without '?', substr takes the whole target
    // and query stays empty.
    request.path = target.substr(0, question);
    if (question != std::string_view::npos)
        request.query = target.substr(question + 1);

    while (!head.empty()) {
        const size_t next = head.find("\r\n");
        const std::string_view field = head.substr(0, next);
        head = next == std::string_view::npos ? std::string_view() : head.substr(next + 2);
        const size_t colon = field.find(':');
        // A colon at position 0 would leave an empty name.
        if (colon == 0 || colon == std::string_view::npos)
            return parse;
        const std::string_view name = field.substr(0, colon);
        for (char c : name) {
            if (!isTokenCharacter(c))
                return parse;
        }
        const std::string_view value = trimmed(field.substr(colon + 1));
        if (!isFieldValue(value))
            return parse;
        // The 65th field is reported as headTooLarge, not malformed.
        if (request.headers.size() == kMostRequestHeaders) {
            parse.outcome = Outcome::headTooLarge;
            return parse;
        }
        request.headers.emplace_back(name, value);
    }

    const std::string* connection = request.header("Connection");
    // The whole value is compared, so "keep-alive, Upgrade" does not count as keep-alive for
    // HTTP/1.0.
    request.keepAlive = version == "HTTP/1.1" ? !(connection && sameNoCase(*connection, "close"))
                                              : (connection && sameNoCase(*connection, "keep-alive"));
    // Any Transfer-Encoding, whatever its value, is reported as unsupported.
    if (request.header("Transfer-Encoding")) {
        parse.outcome = Outcome::unsupported;
        return parse;
    }
    size_t lengths = 0;
    for (const auto& [name, value] : request.headers) {
        if (!sameNoCase(name, "Content-Length"))
            continue;
        // One length, digits only: two that differ would let a request hide inside another.
        if (++lengths > 1 || value.empty() || value.size() > 9 ||
            value.find_first_not_of("0123456789") != std::string::npos)
            return parse;
        // At most nine digits keeps the value below 10^9, well within unsigned long; "007" is read
        // as 7.
        parse.bodyLength = std::stoul(value);
    }
    // Without Content-Length, bodyLength stays 0 and the request is complete at headLength.
    parse.outcome = parse.bodyLength > kLargestRequestBody ? Outcome::bodyTooLarge : Outcome::complete;
    return parse;
}

void HttpResponse::setHeader(std::string name, std::string value)
{
    // A header that already exists keeps its first spelling and its place in the list; only its
    // value changes.
    for (auto& [key, existing] : headers) {
        if (sameNoCase(key, name)) {
            existing = std::move(value);
            return;
        }
    }
    headers.emplace_back(std::move(name), std::move(value));
}

void HttpResponse::setContent(std::string content, std::string type)
{
    body = std::move(content);
    setHeader("Content-Type", std::move(type));
}

std::string responseHead(const HttpResponse& response, bool keepAlive)
{
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " " + reasonOf(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        head += name + ": " + value + "\r\n";
    // A stream and a 204 get no Content-Length.
    if (!response.stream && response.status != 204)
        head += "Content-Length: " + std::to_string(response.body.size()) + "\r\n";
    // A stream always gets Connection: close, even when keepAlive is true.
    head += keepAlive && !response.stream ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    head += "\r\n";
    return head;
}

} // namespace browser
