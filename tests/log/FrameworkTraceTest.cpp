// The framework's traces: silent at the shipped level, each kind shown from its own level up.
#include "support/MachineTest.h"

#include <FrameworkTrace.h>

#include <string>
#include <vector>

namespace {

class FrameworkTraceTest : public test::MachineTest {
protected:
    ~FrameworkTraceTest() override { SetTraceLevel(0); }

    // Writes one info and one error trace at the given level and answers what the debugger got.
    std::vector<std::wstring> tracesAtLevel(int level)
    {
        SetTraceLevel(level);
        traceInfo(L"info %d\n", level);
        traceError(L"error %ls\n", L"x");
        return machine().debugOutput().lines();
    }
};

TEST_F(FrameworkTraceTest, EachKindAppearsOnlyAboveItsLevel)
{
    EXPECT_EQ(GetTraceLevel(), 0);
    EXPECT_TRUE(tracesAtLevel(0).empty());
    EXPECT_EQ(tracesAtLevel(1), (std::vector<std::wstring>{L"error x\n"}));
    machine().debugOutput().clear();
    EXPECT_EQ(tracesAtLevel(3), (std::vector<std::wstring>{L"info 3\n", L"error x\n"}));
}

TEST_F(FrameworkTraceTest, ALineLongerThanTheBufferIsCutTo2047Characters)
{
    SetTraceLevel(1);
    const std::wstring longText(3000, L'a');
    traceError(L"%ls", longText.c_str());
    const auto lines = machine().debugOutput().lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], std::wstring(2047, L'a'));
}

} // namespace
