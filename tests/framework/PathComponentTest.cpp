#include <PathComponent.h>

#include <gtest/gtest.h>

#include <string>

using VMK::safePathComponent;

namespace {

TEST(PathComponentTest, MonitorTextCannotLeaveItsKeyOrFolder)
{
    const struct {
        std::wstring text;
        std::wstring expected;
    } cases[] = {
        {L"DEL40F3 (5CD4123)", L"DEL40F3 (5CD4123)"},
        {L"", L""},
        {L"..", L"__"},
        {L".", L"_"},
        {L"...", L"___"},
        {L"a..b", L"a..b"},
        {L"..\\..\\Run", L".._.._Run"},
        {L"../../etc", L".._.._etc"},
        {L"C:\\evil", L"C__evil"},
        {L"x:stream", L"x_stream"},
        {L"a*b?c\"d<e>f|g", L"a_b_c_d_e_f_g"},
        {std::wstring(L"tab\there\x01"), L"tab_here_"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(safePathComponent(c.text), c.expected) << std::string(c.text.begin(), c.text.end());
    }
}

} // namespace
