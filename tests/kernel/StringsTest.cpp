// Code-page conversion, the environment and Microsoft's formatting conventions.
#include "support/MachineTest.h"

#include <windows.h>

#include <string>

namespace {

class StringsTest : public test::MachineTest {};

TEST_F(StringsTest, FormattingKeepsMicrosoftsMeaningOfConversions)
{
    struct Case {
        const wchar_t* format;
        std::wstring expected;
    };
    wchar_t buffer[128];
    swprintf_s(buffer, 128, L"%s|%S|%hs|%ls|%c|%C", L"wide", "narrow", "narrow2", L"wide2", L'w', 'n');
    EXPECT_EQ(std::wstring(buffer), L"wide|narrow|narrow2|wide2|w|n");
    swprintf_s(buffer, 128, L"%I64d %I64u %Iu %5.2f %-4d| %02X %%", -5000000000LL, 18000000000ULL, size_t{7}, 3.14159,
               12, 0xAB);
    EXPECT_EQ(std::wstring(buffer), L"-5000000000 18000000000 7  3.14 12  | AB %");

    char narrow[64];
    sprintf_s(narrow, sizeof narrow, "%s-%S-%d", "a", L"b\u00e9", 3);
    EXPECT_EQ(std::string(narrow), "a-b\xc3\xa9-3");

    wchar_t month[32];
    wsprintfW(month, L"%02d/%02d/%04d %s", 3, 1, 2026, L"x");
    EXPECT_EQ(std::wstring(month), L"03/01/2026 x");
}

TEST_F(StringsTest, BoundedFormattingAndCopiesEitherTruncateOrEmpty)
{
    wchar_t small[6];
    EXPECT_EQ(_snwprintf_s(small, 6, _TRUNCATE, L"%s", L"abcdefgh"), -1);
    EXPECT_EQ(std::wstring(small), L"abcde");
    EXPECT_EQ(swprintf_s(small, 6, L"%s", L"abcdefgh"), -1);
    EXPECT_EQ(std::wstring(small), L"");
    EXPECT_EQ(wcsncpy_s(small, 6, L"abcdefgh", _TRUNCATE), STRUNCATE);
    EXPECT_EQ(std::wstring(small), L"abcde");
    EXPECT_NE(wcscpy_s(small, 6, L"abcdefgh"), 0);
    EXPECT_EQ(std::wstring(small), L"");
    EXPECT_EQ(wcscpy_s(small, 6, L"abc"), 0);
    EXPECT_EQ(wcscat_s(small, 6, L"de"), 0);
    EXPECT_EQ(std::wstring(small), L"abcde");
}

TEST_F(StringsTest, CodePageConversionReportsSizesAsWindowsDoes)
{
    const char* utf8 = "Gr\xc3\xbc\xc3\x9f \xf0\x9f\x96\xa5"; // "Grüß 🖥"
    const int needed = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    EXPECT_EQ(needed, 7); // six characters and the terminator
    std::wstring wide(needed, L'\0');
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, wide.data(), needed), needed);
    EXPECT_EQ(wide, std::wstring(L"Gr\u00fc\u00df \U0001F5A5") + L'\0');

    wchar_t tooSmall[3];
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, -1, tooSmall, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xff", 2, tooSmall, 3), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION));

    const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string back(bytes, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.c_str(), -1, back.data(), bytes, nullptr, nullptr);
    EXPECT_STREQ(back.c_str(), utf8);
}

TEST_F(StringsTest, EnvironmentVariablesAnswerWithTheNeededSize)
{
    EXPECT_TRUE(SetEnvironmentVariableW(L"MONOVUE_TEST_VAR", L"value"));
    EXPECT_EQ(GetEnvironmentVariableW(L"MONOVUE_TEST_VAR", nullptr, 0), 6u);
    wchar_t small[3];
    EXPECT_EQ(GetEnvironmentVariableW(L"MONOVUE_TEST_VAR", small, 3), 6u);
    wchar_t enough[6];
    EXPECT_EQ(GetEnvironmentVariableW(L"MONOVUE_TEST_VAR", enough, 6), 5u);
    EXPECT_EQ(std::wstring(enough), L"value");

    EXPECT_TRUE(SetEnvironmentVariableW(L"MONOVUE_TEST_VAR", nullptr));
    EXPECT_EQ(GetEnvironmentVariableW(L"MONOVUE_TEST_VAR", enough, 6), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ENVVAR_NOT_FOUND));
}

TEST_F(StringsTest, DebuggerOutputIsCapturedByTheMachine)
{
    OutputDebugStringW(L"wide line\n");
    OutputDebugStringA("narrow \xc3\xa9\n");
    const auto lines = machine().debugOutput().lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], L"wide line\n");
    EXPECT_EQ(lines[1], L"narrow \u00e9\n");
}

} // namespace
