// The page server's reading of a request from any local process: any bytes as they arrive on a
// connection, read as an HTTP request head, and the path of a whole one checked as a file of the
// page folder and as a picture of the icons' folder. A head that parses is the same when only
// its own bytes have come, and no path that is taken names anything outside its folder.
#include <server/HttpMessage.h>
#include <server/RequestCheck.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// A name that stays inside its folder: no separator, stream or end of text, not "." or "..".
bool staysInside(const std::string& name)
{
    static const std::string kBreakers("/\\:\0", 4);
    return !name.empty() && name != "." && name != ".." && name.find_first_of(kBreakers) == std::string::npos;
}

void checkPaths(const std::string& path)
{
    const std::string relative = path.empty() ? path : path.substr(1);
    if (const auto names = browser::RequestCheck::pageFile(relative)) {
        if (names->empty())
            std::abort();
        for (const std::string& name : *names) {
            if (!staysInside(name))
                std::abort();
        }
    }
    if (const auto picture = browser::RequestCheck::pictureFile(relative, "icons")) {
        if (!staysInside(*picture))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view received(reinterpret_cast<const char*>(data), size);
    browser::HttpRequest request;
    const browser::RequestHeadParse head = browser::parseRequestHead(received, request);
    using Outcome = browser::RequestHeadParse::Outcome;
    if (head.outcome != Outcome::complete)
        return 0;
    if (head.headLength > size || head.headLength > browser::kLargestRequestHead ||
        head.bodyLength > browser::kLargestRequestBody || request.headers.size() > browser::kMostRequestHeaders ||
        request.path.empty() || request.path.front() != '/')
        std::abort();
    browser::HttpRequest again;
    const browser::RequestHeadParse alone = browser::parseRequestHead(received.substr(0, head.headLength), again);
    if (alone.outcome != Outcome::complete || alone.headLength != head.headLength || again.path != request.path ||
        again.headers != request.headers)
        std::abort();
    checkPaths(request.path);
    request.header("Cookie");
    request.header("Host");
    return 0;
}
