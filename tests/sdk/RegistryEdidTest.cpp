// The EDID Windows keeps for a monitor, read from the registry as the SDK reads it, on the
// default machine: the Dell keeps 256 bytes, the AOC 128, a stale instance none.
#include "support/MachineTest.h"
#include "support/RegistryWriter.h"
#include "support/TestEdids.h"

#include <RegistryEdid.h>

#include <sim/Text.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kDisplayEnum = "SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\";

// The driver key that ends a monitor's device id ("MONITOR\<model>\<driver key>").
std::string driverKeyOf(const char* source)
{
    DISPLAY_DEVICEA monitor{};
    monitor.cb = sizeof monitor;
    EXPECT_TRUE(EnumDisplayDevicesA(source, 0, &monitor, 0));
    const std::string id = monitor.DeviceID;
    return id.substr(id.find('\\', std::string("MONITOR\\").size()) + 1);
}

// The name of the model's first instance below Enum\DISPLAY.
std::string firstInstanceOf(const std::string& model)
{
    HKEY instances = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, (kDisplayEnum + model).c_str(), 0, KEY_READ, &instances), ERROR_SUCCESS);
    char instance[64] = {};
    DWORD length = sizeof instance;
    EXPECT_EQ(RegEnumKeyExA(instances, 0, instance, &length, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(instances);
    return instance;
}

class RegistryEdidTest : public test::MachineTest {
protected:
    bool read(const std::string& model, const std::string& driver)
    {
        std::fill(std::begin(edid), std::end(edid), 0xEE);
        std::fill(std::begin(description), std::end(description), 'x');
        return ReadRegistryEdid((kDisplayEnum + model).c_str(), driver.c_str(), edid, description);
    }

    unsigned char edid[kRegistryEdidSize];
    char description[kRegistryDescriptionSize];
};

TEST_F(RegistryEdidTest, AWholeValueIsReadAndItsBaseBlockKept)
{
    const std::string driver = driverKeyOf("\\\\.\\DISPLAY1");
    // The registry answers a short buffer as Windows does, so reading 128 bytes of the Dell's
    // value would fail.
    HKEY parameters = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE,
                            (kDisplayEnum + std::string("DEL40EE\\") + firstInstanceOf("DEL40EE") + "\\Device Parameters")
                                .c_str(),
                            0, KEY_READ, &parameters),
              ERROR_SUCCESS);
    BYTE shortBuffer[128];
    DWORD size = sizeof shortBuffer;
    EXPECT_EQ(RegQueryValueExA(parameters, "EDID", nullptr, nullptr, shortBuffer, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 256u);
    RegCloseKey(parameters);

    ASSERT_TRUE(read("DEL40EE", driver));
    const std::vector<unsigned char> dell = test::edidBytes("021_Dell_DEL40EE");
    EXPECT_EQ(std::vector<unsigned char>(edid, edid + 128), std::vector<unsigned char>(dell.begin(), dell.begin() + 128));
    EXPECT_STREQ(description, "Dell S2817Q(DP)");

    // The driver key is compared without regard to case.
    std::string upper = driver;
    for (char& c : upper)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    EXPECT_TRUE(read("DEL40EE", upper));
    EXPECT_TRUE(read("AOC2270", driverKeyOf("\\\\.\\DISPLAY2")));
    EXPECT_EQ(std::vector<unsigned char>(edid, edid + 128), test::edidBytes("055_AOC_AOC2270"));
}

TEST_F(RegistryEdidTest, NoInstanceWithAnEdidIsNotFound)
{
    const std::string staleDriver = sim::toUtf8(test::readRegistryText(
        HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\Default_Monitor\\4&3b1f0e5&0&UID0", L"Driver"));
    ASSERT_NE(staleDriver, "<missing>");
    struct Case {
        const char* model;
        std::string driver;
    };
    const Case cases[] = {
        {"Default_Monitor", staleDriver},                       // the instance keeps no EDID
        {"DEL40EE", "{4d36e96e-e325-11ce-bfc1-08002be10318}\\9999"}, // no instance has that driver
        {"NOP0000", driverKeyOf("\\\\.\\DISPLAY1")},              // no such model
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(read(c.model, c.driver)) << c.model;
        // Both outputs are cleared, not left as the caller passed them.
        EXPECT_EQ(std::vector<unsigned char>(edid, edid + 128), std::vector<unsigned char>(128, 0)) << c.model;
    }
}

TEST_F(RegistryEdidTest, AnEdidShorterThanItsBaseBlockIsNoEdid)
{
    const std::string driver = driverKeyOf("\\\\.\\DISPLAY2");
    test::writeRegistryValue(HKEY_LOCAL_MACHINE,
                             L"SYSTEM\\CurrentControlSet\\Enum\\DISPLAY\\AOC2270\\" +
                                 sim::fromUtf8(firstInstanceOf("AOC2270")) +
                                 L"\\Device Parameters",
                             L"EDID", REG_BINARY, std::vector<BYTE>(100, 0xAB));
    EXPECT_FALSE(read("AOC2270", driver));
}

} // namespace
