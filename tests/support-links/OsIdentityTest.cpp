// The operating-system id and name the support pages receive, from machines with different
// Windows versions and architectures.
#include "support/MachineTest.h"

#include <OsIdentity.h>
#include <SystemInfo.h>

#include <windows.h>

#include <ostream>
#include <string>

namespace {

std::string machineWith(const char* architecture, int major, int minor, int build, int servicePack = 0)
{
    return std::string(R"(<machine name="os"><system architecture=")") + architecture + R"("><windows major=")" +
           std::to_string(major) + R"(" minor=")" + std::to_string(minor) + R"(" build=")" + std::to_string(build) +
           R"(" service-pack=")" + std::to_string(servicePack) + R"("/></system></machine>)";
}

struct OsCase {
    const char* architecture;
    int major, minor, build, servicePack;
    int id;
    const wchar_t* name;
};

// How a case shows in a test's name: "x64 6.1.7601 SP1".
void PrintTo(const OsCase& c, std::ostream* out)
{
    *out << c.architecture << ' ' << c.major << '.' << c.minor << '.' << c.build << " SP" << c.servicePack;
}

// Each machine boots in a test of its own: a boot writes the machine's files, which a loaded
// disk makes slow.
class OsIdentityOnMachineTest : public ::testing::TestWithParam<OsCase> {};

TEST_P(OsIdentityOnMachineTest, IdAndNameFollowTheMachinesWindowsAndArchitecture)
{
    const OsCase& c = GetParam();
    const std::string description = machineWith(c.architecture, c.major, c.minor, c.build, c.servicePack);
    SCOPED_TRACE(description);
    test::ScopedMachine machine(1.0, description);
    VMK::OsIdentity identity;
    EXPECT_EQ(identity.id(), c.id);
    EXPECT_EQ(identity.name(), c.name);
    EXPECT_EQ(IsWow64(), std::string(c.architecture) == "x64");
}

const OsCase kCases[] = {
    {"x86", 5, 0, 2195, 4, 4, L"WIN2K"},
    {"x86", 5, 1, 2600, 1, 6, L"WINXP_SP1"},
    {"x86", 5, 1, 2600, 2, 7, L"WINXP_SP2"},
    {"x86", 5, 1, 2600, 3, 8, L"WINXP_SP3"},
    {"x64", 5, 2, 3790, 1, 10, L"WINXP_64_SP1"},
    {"x64", 5, 2, 3790, 2, 11, L"WINXP_64_SP2"},
    {"x86", 6, 0, 6002, 2, 12, L"WIN_VISTA"},
    {"x64", 6, 0, 6002, 2, 13, L"WIN_VISTA_64"},
    {"x86", 6, 1, 7601, 1, 14, L"WIN7"},
    {"x64", 6, 1, 7601, 1, 15, L"WIN7_64"},
    {"x86", 6, 2, 9200, 0, 16, L"WIN8"},
    {"x64", 6, 3, 9600, 0, 19, L"WIN8_1_64"},
    {"x86", 10, 0, 19045, 0, 20, L"WIN10"},
    {"x64", 10, 0, 19045, 0, 21, L"WIN10_64"},
    // Windows 11 reports 10.0: the build tells it apart, and the name is the table's.
    {"x86", 10, 0, 22000, 0, 20, L"WIN11"},
    {"x86", 10, 0, 22631, 0, 20, L"WIN11"},
    {"x64", 10, 0, 22631, 0, 21, L"WIN11_64"},
    {"x86", 11, 0, 26100, 0, 22, L"WIN11"},
    {"x64", 11, 0, 26100, 0, 23, L"WIN11_64"},
};

INSTANTIATE_TEST_SUITE_P(Windows, OsIdentityOnMachineTest, ::testing::ValuesIn(kCases));

TEST(OsIdentityTest, AKnownIdIsKeptAndAnUnknownOneIsAskedAgain)
{
    VMK::OsIdentity identity;
    {
        // A 5.x version outside the table: unknown, and not kept.
        test::ScopedMachine machine(1.0, machineWith("x86", 5, 5, 3000));
        EXPECT_EQ(identity.id(), 0);
        EXPECT_EQ(identity.name(), L"NOT_LISTED");
    }
    {
        test::ScopedMachine machine(1.0, machineWith("x64", 6, 1, 7601, 1));
        EXPECT_EQ(identity.id(), 15);
    }
    {
        // Computed once: another machine's answer does not replace it.
        test::ScopedMachine machine(1.0, machineWith("x86", 10, 0, 19045));
        EXPECT_EQ(identity.id(), 15);
        EXPECT_EQ(identity.name(), L"WIN7_64");
    }
}

TEST(OsIdentityTest, NamesOutsideTheTableAreUnknown)
{
    EXPECT_STREQ(VMK::OsIdentity::nameOf(1), L"UNKNOWN");
    EXPECT_STREQ(VMK::OsIdentity::nameOf(24), L"UNKNOWN");
    EXPECT_STREQ(VMK::OsIdentity::nameOf(-1), L"UNKNOWN");
    EXPECT_STREQ(VMK::OsIdentity::nameOf(3), L"WINNT");
    EXPECT_STREQ(VMK::OsIdentity::nameOf(22), L"WIN11");
}

TEST(OsIdentityTest, ProcessWideAnswersAndVersionChecks)
{
    test::ScopedMachine machine(1.0, machineWith("x64", 6, 1, 7601, 1));
    EXPECT_EQ(GetOsId(), 15);
    EXPECT_EQ(GetOsName(), L"WIN7_64");
    EXPECT_TRUE(IsWindowsVersionOrGreater(6, 1));
    EXPECT_TRUE(IsWindowsVersionOrGreater(5, 2));
    EXPECT_FALSE(IsWindowsVersionOrGreater(6, 2));
    EXPECT_FALSE(IsWindowsVersionOrGreater(10, 0));
}

} // namespace
