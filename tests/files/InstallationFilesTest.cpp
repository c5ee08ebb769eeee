// The installation's files in the program folder: put there at a root's first boot, and at every
// later boot those the folder lacks or holds in another version written anew, so that a root made
// by another build serves this build's pages.
#include "support/MachineTest.h"

#include <sim/Disk.h>
#include <sim/SystemProfile.h>

#include <filesystem>

namespace test {
namespace {

class InstallationFilesTest : public MachineTest {
protected:
    std::wstring programFile(const std::wstring& name)
    {
        const std::wstring& program = machine().component<sim::SystemProfile>().programPath();
        return program.substr(0, program.find_last_of(L'\\')) + L"\\" + name;
    }
};

TEST_F(InstallationFilesTest, ALaterBootRestoresMissingAndChangedFilesAndKeepsTheUsersOwn)
{
    const std::wstring page = programFile(L"ui\\html\\index.html");
    const std::wstring picture = programFile(L"ui\\common\\img\\img_identify_1_100.png");
    const std::wstring usersOwn = programFile(L"ui\\html\\notes.txt");
    sim::Disk& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.exists(page));
    const std::optional<std::vector<uint8_t>> builtPicture = disk.readFile(picture);
    ASSERT_TRUE(builtPicture && builtPicture->size() > 8);
    std::filesystem::remove(*disk.hostPath(page));
    // What an older build installed.
    ASSERT_TRUE(disk.writeFile(picture, {1, 2, 3}));
    ASSERT_TRUE(disk.writeFile(usersOwn, {4, 5}));

    sim::Machine::restart();
    sim::Disk& rebooted = sim::Machine::current().component<sim::Disk>();
    EXPECT_TRUE(rebooted.exists(page));
    EXPECT_EQ(rebooted.readFile(picture), builtPicture);
    EXPECT_EQ(rebooted.readFile(usersOwn), (std::vector<uint8_t>{4, 5}));
}

} // namespace
} // namespace test
