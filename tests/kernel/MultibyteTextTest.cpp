// wcstombs_s: wide text to the machine's UTF-8, cut only at whole characters and never past
// the buffer, and the session a process runs in.
#include "support/MachineTest.h"

#include <windows.h>

#include <sim/Desktop.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace {

class MultibyteTextTest : public test::MachineTest {};

TEST_F(MultibyteTextTest, WideTextBecomesUtf8CutToTheBufferOnlyWhenAskedTo)
{
    char buffer[8];
    size_t converted = 0;
    ASSERT_EQ(wcstombs_s(&converted, buffer, sizeof buffer, L"b\u00e9x", _TRUNCATE), 0);
    EXPECT_EQ(std::string(buffer), "b\xc3\xa9x");
    EXPECT_EQ(converted, 5u);

    // "\u00e9" takes two bytes: with six in the buffer it is left out, not cut in two, and
    // nothing is written after the terminator, least of all past the seven bytes given.
    const wchar_t* text = L"abcde\u00e9f";
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(wcstombs_s(&converted, buffer, 7, text, _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::string(buffer), "abcde");
    EXPECT_EQ(converted, 6u);
    EXPECT_EQ(buffer[6], '#');
    EXPECT_EQ(buffer[7], '#');

    // Without _TRUNCATE a text that does not fit is an error and leaves an empty text.
    EXPECT_EQ(wcstombs_s(&converted, buffer, 4, L"abcdef", 10), ERANGE);
    EXPECT_EQ(buffer[0], '\0');
    // A count shorter than the text converts that many bytes.
    ASSERT_EQ(wcstombs_s(&converted, buffer, sizeof buffer, L"abcdef", 3), 0);
    EXPECT_EQ(std::string(buffer), "abc");
    // The size a text needs, its terminator included.
    ASSERT_EQ(wcstombs_s(&converted, nullptr, 0, L"b\u00e9", 0), 0);
    EXPECT_EQ(converted, 4u);
    EXPECT_EQ(wcstombs_s(&converted, buffer, sizeof buffer, nullptr, 1), EINVAL);
    EXPECT_EQ(wcstombs_s(&converted, buffer, 0, L"a", 1), EINVAL);
}

TEST_F(MultibyteTextTest, ProcessesRunInTheMachinesInteractiveSession)
{
    DWORD session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(GetCurrentProcessId(), &session));
    EXPECT_EQ(session, 1u);
    const uint32_t editor = machine().component<sim::Desktop>().startProcess(L"C:\\editor.exe");
    session = 0;
    ASSERT_TRUE(ProcessIdToSessionId(editor, &session));
    EXPECT_EQ(session, 1u);
    EXPECT_FALSE(ProcessIdToSessionId(0x7FFFFFF0, &session));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

} // namespace
