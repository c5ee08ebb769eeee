// Balloons queued through the application run one at a time on the tray's thread; one still
// waiting when another is queued gives way to it.
#include "AppFixture.h"

namespace {

using test::AppTest;
using test::RunningInstance;

class BalloonTest : public AppTest {};

TEST_F(BalloonTest, ThreeQueuedDuringOneShowingLeaveOnlyTheLast)
{
    RunningInstance instance(L"startup_folder");
    ASSERT_TRUE(instance.waitUntilRunning());
    VMK::App* app = instance.app();
    // The others are queued while the first one shows: with the machine clock at a hundredth
    // of real speed, its 4 s outlast however long a loaded host takes to queue them.
    clock().setSpeed(0.01);
    EXPECT_FALSE(app->showBalloon(L"First", L"shown at once", 4000));
    ASSERT_TRUE(tray().waitForBalloons(1, 300)); // 30 s of host time at this speed
    for (const wchar_t* text : {L"second", L"third", L"fourth"})
        app->showBalloon(L"Queued", text, 0);
    clock().setSpeed(kFast);
    ASSERT_TRUE(balloonsShown(2));
    // Nothing else follows the last one.
    EXPECT_FALSE(tray().waitForBalloons(3, 8000));

    const std::vector<sim::Balloon> balloons = tray().balloons();
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[0].title, L"First");
    EXPECT_EQ(balloons[0].timeoutMs, 4000u);
    EXPECT_EQ(balloons[1].text, L"fourth");
    EXPECT_EQ(balloons[1].timeoutMs, 5000u); // 0 asks for the default
    EXPECT_GE(balloons[1].shownAtMs - balloons[0].shownAtMs, 4000u);
    EXPECT_EQ(balloons[1].infoFlags, static_cast<uint32_t>(NIIF_INFO));
}

TEST_F(BalloonTest, LongTextsAreCutAndEmptyOnesQueueNothing)
{
    RunningInstance instance(L"startup_folder");
    ASSERT_TRUE(instance.waitUntilRunning());
    VMK::App* app = instance.app();
    app->showBalloon(L"", L"no title", 100);
    app->showBalloon(L"no text", L"", 100);
    app->showBalloon(std::wstring(80, L't').c_str(), std::wstring(300, L'x').c_str(), 100);
    ASSERT_TRUE(balloonsShown(1));
    EXPECT_FALSE(tray().waitForBalloons(2, 2000));
    const sim::Balloon balloon = tray().balloons().front();
    EXPECT_EQ(balloon.title, std::wstring(63, L't'));
    EXPECT_EQ(balloon.text, std::wstring(255, L'x'));
}

} // namespace
