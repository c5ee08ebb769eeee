// What the page server lets through before it serves anything.
#include <server/RequestCheck.h>

#include <gtest/gtest.h>

namespace {

using browser::RequestCheck;

TEST(RequestCheckTest, OnlyTheServersOwnLoopbackHostAndOrigin)
{
    const RequestCheck check(40123, 1);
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

TEST(RequestCheckTest, AnEntryKeyServesOnceAndTheCookieIsTheDialogsOwn)
{
    RequestCheck check(40123, 2);
    const std::string first = check.mintEntryKey();
    const std::string second = check.mintEntryKey();
    EXPECT_GE(first.size(), 64u) << "256 bits";
    EXPECT_NE(first, second);
    std::string near = first;
    near.back() = near.back() == '0' ? '1' : '0';
    EXPECT_FALSE(check.entryKeyValid(near));
    EXPECT_FALSE(check.entryKeyValid(""));
    EXPECT_TRUE(check.entryKeyValid(first));
    EXPECT_TRUE(check.redeemEntryKey(first));
    EXPECT_FALSE(check.redeemEntryKey(first)) << "used";
    EXPECT_FALSE(check.entryKeyValid(first));
    EXPECT_TRUE(check.redeemEntryKey(second)) << "each key is its own";

    // "monovue-40123-2=<secret>; Path=/dialog/2/; HttpOnly; SameSite=Strict": the browser sends
    // it only to the dialog's own addresses.
    const std::string setCookie = check.setCookie();
    EXPECT_NE(setCookie.find("; Path=/dialog/2/;"), std::string::npos) << setCookie;
    const std::string pair = setCookie.substr(0, setCookie.find(';'));
    ASSERT_EQ(pair.rfind("monovue-40123-2=", 0), 0u) << setCookie;
    const std::string secret = pair.substr(pair.find('=') + 1);
    EXPECT_TRUE(check.cookieValid(&pair));
    const std::string among = "theme=dark; " + pair + "; lang=en";
    EXPECT_TRUE(check.cookieValid(&among));
    const RequestCheck otherPort(40124, 2);
    EXPECT_FALSE(otherPort.cookieValid(&pair)) << "a server of another run of the program";
    RequestCheck otherDialog(40123, 3);
    EXPECT_FALSE(otherDialog.cookieValid(&pair)) << "another dialog of the same server";
    const std::string renamed = "monovue-40123-3=" + secret;
    EXPECT_FALSE(otherDialog.cookieValid(&renamed)) << "the secret under the other dialog's name";
    const std::string third = check.mintEntryKey();
    EXPECT_FALSE(otherDialog.redeemEntryKey(third)) << "a key of another dialog";
    EXPECT_TRUE(check.redeemEntryKey(third)) << "still its own dialog's";
    for (const std::string wrong : {std::string(), std::string("monovue-40123-2="), "monovue-40123-2=" + secret.substr(1),
                                    "monovue-40124-2=" + secret, "xmonovue-40123-2=" + secret, "monovue-40123=" + secret,
                                    secret})
        EXPECT_FALSE(check.cookieValid(&wrong)) << wrong;
    EXPECT_FALSE(check.cookieValid(nullptr));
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
