// The hotkey saves waiting for the main dialog's WM_COMMAND: a save whose message never arrives
// is not kept for ever, and the saves that do arrive are not lost to it.
#include <hotkeys/HotkeySaveTickets.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(HotkeySaveTicketsTest, TheOldestSaveGivesWayOnceSixteenWaitAndTheOthersAreEachTakenOnce)
{
    VMK::HotkeySaveTickets tickets;
    const LPARAM lost = tickets.put(L"lost");
    std::vector<LPARAM> later;
    for (int n = 0; n < 16; ++n)
        later.push_back(tickets.put(L"save " + std::to_wstring(n)));

    EXPECT_EQ(tickets.take(lost), std::nullopt);
    for (int n = 0; n < 16; ++n) {
        EXPECT_NE(later[n], 0);
        EXPECT_EQ(tickets.take(later[n]), L"save " + std::to_wstring(n));
        EXPECT_EQ(tickets.take(later[n]), std::nullopt) << "a ticket is used up";
    }
}

TEST(HotkeySaveTicketsTest, ASaveTakenMakesRoomSoTheOldestWaitingStays)
{
    VMK::HotkeySaveTickets tickets;
    const LPARAM oldest = tickets.put(L"oldest");
    LPARAM handled = 0;
    for (int n = 0; n < 15; ++n)
        handled = tickets.put(L"handled");
    EXPECT_EQ(tickets.take(handled), L"handled");
    const LPARAM newest = tickets.put(L"newest");

    EXPECT_EQ(tickets.take(oldest), L"oldest");
    EXPECT_EQ(tickets.take(newest), L"newest");
}

} // namespace
