// Which capabilities text a reading takes when no path gave a string whose VCP list closes: the
// one text every path tried gave, and only that.
#include <UnclosedCapabilities.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using VMK::UnclosedCapabilities;
using Path = UnclosedCapabilities::Path;

TEST(UnclosedCapabilities, TakesOnlyTheOneTextEveryPathTriedGave)
{
    const std::wstring open = L"(prot(monitor)vcp(10 12 60(01 03)";
    const std::wstring cut = L"(prot(monitor)vcp(10";
    const std::wstring whole = L"(prot(monitor)vcp(10 12 60(01 03)))";
    // Each attempt: its path and what it gave (nullptr: no reply).
    using Attempts = std::vector<std::pair<Path, const std::wstring*>>;
    struct Case {
        const char* what;
        Attempts attempts;
        const std::wstring* agreed;
    };
    const Case cases[] = {
        {"both paths, the same text", {{Path::ThisBackEnd, &open}, {Path::ThisBackEnd, &open}, {Path::DisplaySdk, &open}},
         &open},
        {"one path, the same text, some attempts without a reply",
         {{Path::ThisBackEnd, nullptr}, {Path::ThisBackEnd, &open}, {Path::ThisBackEnd, nullptr}}, &open},
        {"the paths differ", {{Path::ThisBackEnd, &open}, {Path::DisplaySdk, &cut}}, nullptr},
        {"one path's attempts differ", {{Path::ThisBackEnd, &cut}, {Path::ThisBackEnd, &open}}, nullptr},
        {"the display SDK gave nothing", {{Path::ThisBackEnd, &open}, {Path::DisplaySdk, nullptr}}, nullptr},
        {"a whole reply among them (it listed nothing usable)", {{Path::ThisBackEnd, &whole}, {Path::DisplaySdk, &open}},
         nullptr},
        {"no attempt", {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UnclosedCapabilities unclosed;
        for (const auto& [path, reply] : c.attempts) {
            unclosed.tried(path);
            if (reply != nullptr)
                unclosed.gave(path, *reply);
        }
        const std::wstring* agreed = unclosed.agreed();
        ASSERT_EQ(agreed != nullptr, c.agreed != nullptr);
        if (agreed != nullptr)
            EXPECT_EQ(*agreed, *c.agreed);
        // A new reading forgets it all.
        unclosed.clear();
        EXPECT_EQ(unclosed.agreed(), nullptr);
    }
}

} // namespace
