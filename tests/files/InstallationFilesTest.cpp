// The installation's files in the program folder: put there at a root's first boot, and those
// the folder lacks added at every later boot, so that a root made by an older build gets new pages.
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

TEST_F(InstallationFilesTest, ALaterBootAddsWhatIsMissingAndKeepsWhatIsThere)
{
    const std::wstring page = programFile(L"ui\\html\\monitor.html");
    const std::wstring picture = programFile(L"ui\\common\\img\\img_identify_1_100.png");
    sim::Disk& disk = machine().component<sim::Disk>();
    ASSERT_TRUE(disk.exists(page));
    std::filesystem::remove(*disk.hostPath(page));
    ASSERT_TRUE(disk.writeFile(picture, {1, 2, 3}));

    sim::Machine::restart();
    sim::Disk& rebooted = sim::Machine::current().component<sim::Disk>();
    EXPECT_TRUE(rebooted.exists(page));
    EXPECT_EQ(rebooted.readFile(picture), (std::vector<uint8_t>{1, 2, 3}));
}

} // namespace
} // namespace test
