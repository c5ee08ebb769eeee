// The display system's map of displays, its cursor, the drivers' registration of displays and
// the driver names.
#include "SdkFakes.h"
#include "support/MachineTest.h"

#include <DisplayKey.h>
#include <VMKDisplaySystem.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using test::fakeDisplay;
using test::FakeDisplay;
using test::FakeDriver;

// Each fixture builds a fresh display system and publishes it through g_displaySystem, so the
// drivers register their displays in it.
class DisplaySystemTest : public test::MachineTest {
protected:
    DisplaySystemTest()
    {
        system_ = new CVMKDisplaySystem;
        g_displaySystem = system_;
    }
    ~DisplaySystemTest() override { delete system_; }

    // Two NVIDIA displays (ports 0x10001 and 0x20001) and one generic (0x10001), registered
    // in an order other than the map's.
    void addThreeDisplays()
    {
        // The order of registration differs from the map's order. The walk in CursorWalks yields
        // both NVIDIA displays by port, then the generic one, so iteration follows the key and not
        // insertion.
        nvidia_.AddDisplay(0x20001, nvSecond);
        generic_.AddDisplay(0x10001, generic);
        nvidia_.AddDisplay(0x10001, nvFirst);
    }

    CVMKDisplaySystem* system_ = nullptr;
    FakeDriver nvidia_{kDriverNvidia};
    FakeDriver generic_{kDriverGeneric};
    std::shared_ptr<FakeDisplay> nvFirst = fakeDisplay(kDriverNvidia);
    std::shared_ptr<FakeDisplay> nvSecond = fakeDisplay(kDriverNvidia);
    std::shared_ptr<FakeDisplay> generic = fakeDisplay(kDriverGeneric);
};

TEST_F(DisplaySystemTest, CursorWalks)
{
    addThreeDisplays();
    VMKSDK::IDisplay* first = nvFirst.get();
    VMKSDK::IDisplay* second = nvSecond.get();
    VMKSDK::IDisplay* third = generic.get();
    struct Step {
        const char* what;
        std::function<VMKSDK::IDisplay*()> call;
        VMKSDK::IDisplay* result;
        VMKSDK::IDisplay* current; // GetCurrentDisplay afterwards
    };
    CVMKDisplaySystem& s = *system_;
    // Failed lookups and steps past either end return null but leave the cursor where it was. The
    // "current" column shows this after each miss.
    const Step steps[] = {
        {"first", [&] { return s.GetFirstDisplay(); }, first, first},
        {"next", [&] { return s.GetNextDisplay(); }, second, second},
        {"next", [&] { return s.GetNextDisplay(); }, third, third},
        {"next past the last", [&] { return s.GetNextDisplay(); }, nullptr, third},
        {"previous", [&] { return s.GetPreviousDisplay(); }, second, second},
        {"find generic", [&] { return s.FindDisplay(0x10001, kDriverGeneric); }, third, third},
        {"find a missing family", [&] { return s.FindDisplay(0x10001, kDriverAmd); }, nullptr, third},
        {"find a missing port", [&] { return s.FindDisplay(0x30001, kDriverNvidia); }, nullptr, third},
        {"last", [&] { return s.GetLastDisplay(); }, third, third},
        {"first again", [&] { return s.GetFirstDisplay(); }, first, first},
        {"previous before the first", [&] { return s.GetPreviousDisplay(); }, nullptr, first},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(step.call(), step.result) << step.what;
        EXPECT_EQ(s.GetCurrentDisplay(), step.current) << step.what;
    }

    // SelectDisplay answers 1 for a display in the map. It answers 0 for one outside it and keeps
    // the cursor.
    EXPECT_EQ(s.SelectDisplay(second), 1);
    EXPECT_EQ(s.GetCurrentDisplay(), second);
    FakeDisplay stranger(kDriverNvidia);
    EXPECT_EQ(s.SelectDisplay(&stranger), 0);
    EXPECT_EQ(s.GetCurrentDisplay(), second);
    int count = -1;
    // GetDisplayCount returns 1 and writes the count through its reference.
    EXPECT_EQ(s.GetDisplayCount(count), 1);
    EXPECT_EQ(count, 3);
}

TEST_F(DisplaySystemTest, RemovingAFamily)
{
    addThreeDisplays();
    system_->GetFirstDisplay();
    // Removing a family answers 1 and leaves the cursor at the end position, even though it was on
    // a removed display.
    EXPECT_EQ(system_->RemoveDisplaysOfType(kDriverNvidia), 1);
    // Removing puts the cursor at the end position.
    EXPECT_EQ(system_->GetCurrentDisplay(), nullptr);
    EXPECT_EQ(system_->GetNextDisplay(), nullptr);
    EXPECT_EQ(system_->GetPreviousDisplay(), generic.get());
    EXPECT_EQ(system_->RemoveDisplaysOfType(kDriverNvidia), 0); // nothing removed, one left
    // A driver clears only its own family, and answers 1 also when it had none.
    EXPECT_EQ(nvidia_.ClearDisplays(), 1);
    EXPECT_EQ(system_->GetFirstDisplay(), generic.get());
    EXPECT_EQ(generic_.ClearDisplays(), 1);
    EXPECT_EQ(system_->RemoveDisplaysOfType(kDriverNvidia), 1); // the map is empty

    int count = 42;
    // On an empty map the count call answers 0 and leaves the caller's 42 untouched.
    EXPECT_EQ(system_->GetDisplayCount(count), 0);
    EXPECT_EQ(count, 42);
    for (auto* display : {system_->GetFirstDisplay(), system_->GetNextDisplay(), system_->GetPreviousDisplay(),
                          system_->GetLastDisplay(), system_->GetCurrentDisplay()})
        EXPECT_EQ(display, nullptr);
}

TEST_F(DisplaySystemTest, AddingAKeyTwiceKeepsTheFirstDisplay)
{
    const auto other = fakeDisplay(kDriverNvidia);
    EXPECT_EQ(nvidia_.AddDisplay(0x10001, nvFirst), 1);
    // A second add under an existing key also answers 1, but the first display stays and the count
    // is still 1.
    EXPECT_EQ(nvidia_.AddDisplay(0x10001, other), 1);
    EXPECT_EQ(nvidia_.GetDisplayCount(), 1);
    EXPECT_EQ(system_->FindDisplay(0x10001, kDriverNvidia), nvFirst.get());
    // The map's key takes the display's own family, whichever driver adds it.
    EXPECT_EQ(nvidia_.AddDisplay(0x10001, generic), 1);
    EXPECT_EQ(system_->FindDisplay(0x10001, kDriverGeneric), generic.get());
    // The port sits in the low 32 bits and the family above them. MakeDisplayPort(1, 2) is
    // 0x20001, and the generic family 0x10 (16) lands at bit 32.
    EXPECT_EQ(MakeDisplayKey(MakeDisplayPort(1, 2), kDriverGeneric), 0x0000001000020001ull);
}

TEST_F(DisplaySystemTest, DriverNamesAndTheCurrentDriver)
{
    sDriverInfo info{};
    // With no current driver, the info call answers 0.
    EXPECT_EQ(system_->GetDriverInfo(&info), 0);
    std::vector<std::string> names{"earlier"};
    // GetDriverNames answers false when there are no names. Otherwise it appends to the caller's
    // vector, keeping "earlier".
    EXPECT_FALSE(system_->GetDriverNames(names));

    system_->AddDriverName("nvidia_ddcci");
    system_->AddDriverName("gpudriver");
    EXPECT_TRUE(system_->GetDriverNames(names));
    EXPECT_EQ(names, (std::vector<std::string>{"earlier", "nvidia_ddcci", "gpudriver"}));

    char entries[2][200];
    std::memset(entries, 0, sizeof entries);
    std::memset(entries[1], 'z', sizeof entries[1]);
    int count = 1;
    // count goes in as the capacity (1) and comes back as the number of names (2). Only the first
    // entry is filled.
    EXPECT_TRUE(system_->GetDriverNameArray(entries, count));
    EXPECT_EQ(count, 2);
    EXPECT_STREQ(entries[0], "nvidia_ddcci");
    EXPECT_EQ(entries[1][0], 'z'); // beyond the given capacity nothing is written

    system_->SetCurrentDriver("nvidia_ddcci", &nvidia_);
    EXPECT_EQ(system_->GetDriverInfo(&info), 1);
    // Once a current driver is set, the info is filled in and the call answers 1.
    EXPECT_EQ(info.ApiCode, kApiAmdOrGeneric);

    system_->ClearDisplaysAndNames();
    count = 2;
    // After ClearDisplaysAndNames, the array call fails and sets count to 0.
    EXPECT_FALSE(system_->GetDriverNameArray(entries, count));
    EXPECT_EQ(count, 0);
}

} // namespace
