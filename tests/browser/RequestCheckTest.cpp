// What the page server lets through before it serves anything.
#include <server/RequestCheck.h>

#include <gtest/gtest.h>

namespace {

using browser::RequestCheck;

const std::string kToken = "0123456789abcdef0123456789abcdef";

TEST(RequestCheckTest, OnlyTheServersOwnLoopbackHostAndOrigin)
{
    const RequestCheck check(kToken, 40123);
    EXPECT_TRUE(check.hostAllowed("127.0.0.1:40123"));
    for (const char* host : {"localhost:40123", "127.0.0.1", "127.0.0.1:40124", "evil.example:40123", ""})
        EXPECT_FALSE(check.hostAllowed(host)) << host;

    const std::string own = "http://127.0.0.1:40123";
    EXPECT_TRUE(check.originAllowed(&own, true));
    EXPECT_TRUE(check.originAllowed(nullptr, false)) << "a plain GET of the browser's own page sends no Origin";
    EXPECT_FALSE(check.originAllowed(nullptr, true)) << "a request that changes something must say where it comes from";
    for (const std::string other : {"http://evil.example", "http://localhost:40123", "null", "https://127.0.0.1:40123"})
        EXPECT_FALSE(check.originAllowed(&other, false)) << other;
}

TEST(RequestCheckTest, EveryPathBeginsWithTheToken)
{
    const RequestCheck check(kToken, 40123);
    EXPECT_EQ(check.pathAfterToken("/" + kToken + "/html/monitor.html"), "html/monitor.html");
    std::string wrong = kToken;
    wrong.back() = '0';
    for (const std::string path : {std::string("/html/monitor.html"), "/" + wrong + "/html/monitor.html",
                                   "/" + kToken + "x/html/monitor.html", "/" + kToken, std::string("/")})
        EXPECT_FALSE(check.pathAfterToken(path)) << path;
}

TEST(RequestCheckTest, FilesStayInsideThePageFolder)
{
    EXPECT_EQ(RequestCheck::pageFile("html/monitor.html"), (std::vector<std::string>{"html", "monitor.html"}));
    EXPECT_EQ(RequestCheck::pageFile("common/img/a-b_1.png"), (std::vector<std::string>{"common", "img", "a-b_1.png"}));
    for (const char* path : {"../Monovue.exe", "html/../../x", "html/./monitor.html", "..", "", "/etc/passwd",
                             "html//monitor.html", "html\\..\\x", "C:/Windows/win.ini", "html/.hidden",
                             ".bridge/external.js", "html/monitor.html%00", "html/mon itor.html"})
        EXPECT_FALSE(RequestCheck::pageFile(path)) << path;
}

} // namespace
