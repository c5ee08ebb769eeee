#pragma once
// For tests that need a tool the machine may lack (Wine, Xvfb, Chromium, the Windows build):
// without it the test is skipped, saying why. Under CI (CI=true) the missing tool fails the test
// instead, so that a run cannot pass without the checks it was meant to make.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace test {

inline bool toolsAreRequired()
{
    const char* ci = std::getenv("CI");
    return ci && std::string_view(ci) == "true";
}

} // namespace test

// Returns from the calling test (or its SetUp) as GTEST_SKIP does.
#define SKIP_FOR_MISSING_TOOL(reason)                                                                   \
    do {                                                                                                \
        if (test::toolsAreRequired())                                                                   \
            GTEST_FAIL() << (reason) << " (CI=true requires it)";                                       \
        else                                                                                            \
            GTEST_SKIP() << (reason);                                                                   \
    } while (false)
