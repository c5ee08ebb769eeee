// Security descriptors from their text, and the folders made with them: a folder whose
// descriptor lets every local user write below it is writable by the host's other users.
#include "support/MachineTest.h"

#include <sim/Disk.h>

#include <windows.h>
#include <sddl.h>

#include <cwchar>
#include <filesystem>
#include <string>

namespace {

class SecurityDescriptorTest : public test::MachineTest {
protected:
    // Makes the folder with the descriptor of `text`; whether the host's other users may write
    // to it. False, with a failure, when the text or the folder is refused.
    bool othersMayWriteBelow(const wchar_t* text, const std::wstring& folder)
    {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        EXPECT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr));
        SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
        EXPECT_TRUE(CreateDirectoryW(folder.c_str(), &security));
        LocalFree(descriptor);
        const auto host = machine().component<sim::Disk>().hostPath(folder);
        return host && (std::filesystem::status(*host).permissions() & std::filesystem::perms::others_write) !=
                           std::filesystem::perms::none;
    }
};

TEST_F(SecurityDescriptorTest, OnlyAnInheritedRightToWriteAndDeleteForEveryUserOpensAFolder)
{
    struct Case {
        const wchar_t* text;
        bool opens;
    };
    const Case cases[] = {
        {L"D:(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICIIO;FA;;;CO)(A;OICI;0x1301bf;;;BU)", true},
        {L"O:BAG:SYD:PAI(A;OICI;GA;;;AU)", true},
        {L"D:(A;OICI;GRGWGX;;;WD)", true},
        {L"D:(A;OICI;0x1200a9;;;BU)", false},      // read and execute only
        {L"D:(A;OICI;0x120116;;;BU)", false},      // writes, but replaces nobody's file
        {L"D:(A;CI;FA;;;BU)", false},              // the folders below, not their files
        {L"D:(A;OICI;FA;;;BA)", false},            // administrators only
        {L"D:(D;OICI;FA;;;BU)(A;OICI;FA;;;BU)", false},
        {L"D:", false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << index);
        EXPECT_EQ(othersMayWriteBelow(c.text, L"C:\\ProgramData\\case" + std::to_wstring(index++)), c.opens);
    }
    SECURITY_ATTRIBUTES none{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    ASSERT_TRUE(CreateDirectoryW(L"C:\\ProgramData\\plain", &none));
    const auto host = machine().component<sim::Disk>().hostPath(L"C:\\ProgramData\\plain");
    ASSERT_TRUE(host);
    EXPECT_EQ(std::filesystem::status(*host).permissions() & std::filesystem::perms::others_write,
              std::filesystem::perms::none);
}

TEST_F(SecurityDescriptorTest, TextThatIsNoDescriptorIsRefused)
{
    for (const wchar_t* text : {L"", L"D:(A;OICI;FA;;;BU", L"D:(X;OICI;FA;;;BU)", L"D:(A;OICI;ZZ;;;BU)",
                                L"D:(A;OICI;FA;;;nobody)", L"D:(A;QQ;FA;;;BU)", L"D:(A;OICI;FA;;BU)", L"X:(A;;FA;;;BU)",
                                L"D:(A;;FA;;;BU)O:BA", L"D:Q(A;;FA;;;BU)", L"D:(A;OICI;0xZZ;;;BU)"}) {
        SCOPED_TRACE(testing::Message() << std::string(text, text + std::wcslen(text)));
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        SetLastError(0);
        EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(text, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(descriptor, nullptr);
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:(A;;FA;;;BU)", 2, &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
}

} // namespace
