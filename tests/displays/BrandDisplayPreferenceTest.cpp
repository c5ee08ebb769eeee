// Which display the brand's program prefers when the user has not chosen one: the commercial
// "TAVO QXM" first, else the last brand monitor (its manufacturer "TAVO" or the bare code
// "KWZ"), else the lowest id; an idle monitor never wins over an active one.
#include <BrandDisplayPreference.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One row of a case: the id becomes both the record's key and its displayId.
struct Monitor {
    DWORD id;
    const wchar_t* manufacturer;
    const wchar_t* name;
    bool active;
};

struct PreferenceCase {
    const char* what;
    std::vector<Monitor> monitors;
    DWORD preferred;
};

// Each monitor fills the record under its id, so a repeated id overwrites the earlier row's
// fields; fields not named keep their defaults.
VMK::DisplayRecordMap recordsOf(const std::vector<Monitor>& monitors)
{
    VMK::DisplayRecordMap records;
    for (const Monitor& monitor : monitors) {
        VMK::DisplayInfo& record = records[monitor.id];
        record.displayId = static_cast<std::int32_t>(monitor.id);
        record.manufacturer = monitor.manufacturer;
        record.monitorName = monitor.name;
        record.isActive = monitor.active;
    }
    return records;
}

TEST(BrandDisplayPreference, ChoosesAsTheBrandWants)
{
    // The cases pin the order: among active monitors the commercial model first, then the highest
    // brand id, then the lowest id; with none active the same rules run over all. "Tavo" differs
    // from "TAVO" in case, so it is no brand monitor and 0x10001 wins as the lowest id; with no
    // display at all the answer is 0.
    const PreferenceCase cases[] = {
        {"two brand monitors: the higher id",
         {{0x10001, L"TAVO", L"TAVO JYT27", true}, {0x10002, L"Dell", L"DELL P2414H", true},
          {0x20001, L"TAVO", L"TAVO JYT32", true}},
         0x20001},
        {"the commercial model before a later brand monitor",
         {{0x10001, L"Dell", L"DELL P2414H", true}, {0x10002, L"TAVO", L"TAVO QXM27", true},
          {0x10003, L"TAVO", L"TAVO JYT32", true}},
         0x10002},
        {"no brand monitor: the lowest active id",
         {{0x10001, L"Dell", L"DELL P2414H", false}, {0x10002, L"Acer", L"XB271HU", true},
          {0x10003, L"Samsung", L"S27", true}},
         0x10002},
        {"the bare PnP code counts as the brand",
         {{0x10001, L"Dell", L"DELL P2414H", true}, {0x10002, L"KWZ", L"KWZ M27", true},
          {0x10003, L"Acer", L"XB271HU", true}},
         0x10002},
        {"an idle commercial model loses to an active brand monitor",
         {{0x10001, L"TAVO", L"TAVO QXM27", false}, {0x10002, L"TAVO", L"TAVO JYT27", true}},
         0x10002},
        {"an idle brand monitor loses to an active other one",
         {{0x10001, L"Dell", L"DELL P2414H", true}, {0x10002, L"TAVO", L"TAVO JYT27", false}},
         0x10001},
        {"nothing active: chosen among all",
         {{0x10001, L"Dell", L"DELL P2414H", false}, {0x10002, L"TAVO", L"TAVO JYT27", false}},
         0x10002},
        {"the manufacturer is matched with its case",
         {{0x10001, L"Dell", L"DELL P2414H", true}, {0x10002, L"Tavo", L"Tavo QXM27", true}},
         0x10001},
        {"no display", {}, 0},
    };
    // Each failure carries the case's text, since all cases share one expectation.
    for (const PreferenceCase& c : cases)
        EXPECT_EQ(VMK::preferredBrandDisplay(recordsOf(c.monitors)), c.preferred) << c.what;
}

} // namespace
