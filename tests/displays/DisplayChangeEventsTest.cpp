// What follows a display change: the displays plug-in enumerates again on its own thread once
// the changes settle (one re-enumeration for a burst), fires "SettingChanged" or "ConfigChanged"
// with the monitors' old and new ids, and tells the hidden main window; session changes and
// display changes arrive as the hidden window turns them into system events.
#include "DeskMachine.h"
#include "StandInHiddenWindow.h"
#include "support/WaitUntil.h"

#include <DispConfigChangedEventArgs.h>
#include <DisplaysManager.h>
#include <DisplaysOnlyProduct.h>
#include <IApp.h>
#include <SystemEventId.h>
#include <WmNotificationArgs.h>

#include <gtest/gtest.h>

#include <wtsapi32.h>

#include <algorithm>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using test::kBenq;
using test::kDell;
using test::kPanel;
using test::kPlain;
using test::Received;
using Pairs = std::vector<VMK::DispConfigChangedEventArgs::IdPair>;

// One data event of the displays plug-in.
struct Published {
    std::wstring key;
    // Set for "ConfigChanged".
    std::optional<Pairs> pairs;
    ULONGLONG atMs;
};

class PublishedLog : public VMK::IDataEvent {
public:
    void onDataEvent(int, VMK::DataEventArgs* args) override
    {
        Published published{args->key, std::nullopt, GetTickCount64()};
        if (const auto* config = dynamic_cast<VMK::DispConfigChangedEventArgs*>(args))
            published.pairs = config->pairs;
        std::lock_guard lock(mutex_);
        published_.push_back(published);
    }
    void onDataEvent2(int, VMK::DataEventArgs*) override {}

    std::vector<Published> all()
    {
        std::lock_guard lock(mutex_);
        return published_;
    }

private:
    std::mutex mutex_;
    std::vector<Published> published_;
};

class DisplayChangeEventsTest : public test::DeskMachineTest {
protected:
    // Stepped: messages and broadcasts posted at once arrive within the delay of one
    // re-enumeration however late a loaded host runs them, the delay is pinned from both sides,
    // and the look for a further event takes its machine time only once every thread waits (the
    // hidden window has handled what it was told by then).
    DisplayChangeEventsTest() : app(hidden.window()), product(&app)
    {
        clock().setStepped(true);
        product.start();
        product.addListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &log);
        displaysPlugin = dynamic_cast<VMK::IDisplay*>(product.getPlugin(VMK::kDisplaysPluginId));
        hidden.setProduct(&product);
    }
    ~DisplayChangeEventsTest() override
    {
        hidden.setProduct(nullptr);
        product.removeListener(VMK::kDataEventKind, VMK::kDisplaysPluginId, &log);
        product.stop();
    }

    // Waits until `count` data events were published, however long a loaded host takes to
    // enumerate; then a while longer (machine time), so that a further one would show.
    std::vector<Published> published(size_t count)
    {
        test::waitUntil([&] { return log.all().size() >= count; });
        Sleep(1500);
        return log.all();
    }
    std::vector<Received> commands()
    {
        std::vector<Received> found;
        for (const Received& received : hidden.received())
            if (received.message == WM_COMMAND)
                found.push_back(received);
        return found;
    }
    // The id of the active monitor of this model; 0 for none.
    DWORD activeIdOf(const std::wstring& modelId)
    {
        std::list<VMK::DisplayInfo> records;
        displaysPlugin->getActiveDisplayInfos(records);
        for (const VMK::DisplayInfo& record : records)
            if (record.modelId == modelId)
                return static_cast<DWORD>(record.displayId);
        return 0;
    }
    void fireSession(WPARAM change)
    {
        VMK::WmNotificationArgs args(WM_WTSSESSION_CHANGE, change, 0);
        product.fireSystemEvent(VMK::kSessionChanged, &args);
    }

    test::StandInHiddenWindow hidden;
    test::StandInApp app;
    VMK::DisplaysOnlyProduct product;
    PublishedLog log;
    VMK::IDisplay* displaysPlugin = nullptr;
};

TEST_F(DisplayChangeEventsTest, ANewResolutionIsASettingChangeAndTheHiddenWindowHearsOfIt)
{
    ASSERT_NE(displaysPlugin, nullptr);
    const ULONGLONG changedAt = GetTickCount64();
    ASSERT_EQ(displays().setMode(L"dell", sim::DisplayMode{2560, 1440, 60, 32}), sim::LayoutError::None);

    const std::vector<Published> events = published(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, L"SettingChanged");
    EXPECT_FALSE(events[0].pairs);
    EXPECT_GE(events[0].atMs - changedAt, 500u);

    const std::vector<Received> told = commands();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].wParam, 3269u);
    EXPECT_GE(told[0].atMs, events[0].atMs);
}

TEST_F(DisplayChangeEventsTest, TheDisplaysAreReadAgainHalfASecondAfterADisplayChange)
{
    ASSERT_NE(displaysPlugin, nullptr);
    ASSERT_TRUE(PostMessageW(hidden.window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080)));
    const std::vector<Published> events = published(1);
    ASSERT_EQ(events.size(), 1u);
    std::optional<ULONGLONG> arrivedAt;
    for (const Received& received : hidden.received())
        if (received.message == WM_DISPLAYCHANGE)
            arrivedAt = received.atMs;
    ASSERT_TRUE(arrivedAt);
    const ULONGLONG settled = events[0].atMs - *arrivedAt;
    EXPECT_GE(settled, 500u);
    EXPECT_LT(settled, 900u);
}

TEST_F(DisplayChangeEventsTest, APluggedMonitorIsAConfigurationChangeWithOldAndNewIds)
{
    ASSERT_NE(displaysPlugin, nullptr);
    displays().plug(L"spare");

    const std::vector<Published> events = published(1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, L"ConfigChanged");
    ASSERT_TRUE(events[0].pairs);
    const DWORD spare = activeIdOf(L"DEL4012");
    ASSERT_NE(spare, 0u);
    Pairs expected{{kPanel, kPanel}, {kDell, kDell}, {kPlain, kPlain}, {0, spare}, {kBenq, kBenq}};
    std::sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    EXPECT_EQ(*events[0].pairs, expected);
    EXPECT_EQ(commands().size(), 1u);

    // The new monitor's modes are known at once.
    std::list<VMK::DisplaySetting> modes;
    dynamic_cast<VMK::IDisplaySettings*>(displaysPlugin)->getModes(spare, modes);
    EXPECT_FALSE(modes.empty());
}

TEST_F(DisplayChangeEventsTest, ABurstOfDisplayChangesGivesOneReEnumeration)
{
    ASSERT_NE(displaysPlugin, nullptr);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(PostMessageW(hidden.window(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1920, 1080)));

    const std::vector<Published> events = published(1);
    std::vector<ULONGLONG> arrivals;
    for (const Received& received : hidden.received())
        if (received.message == WM_DISPLAYCHANGE)
            arrivals.push_back(received.atMs);
    ASSERT_EQ(arrivals.size(), 10u);
    ASSERT_LT(arrivals.back() - arrivals.front(), 500u);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, L"SettingChanged");
    EXPECT_GE(events[0].atMs - arrivals.front(), 500u);
    EXPECT_EQ(commands().size(), 1u);
}

TEST_F(DisplayChangeEventsTest, EveryDisplayGoneIsAConfigurationChange)
{
    ASSERT_NE(displaysPlugin, nullptr);
    hidden.setProduct(nullptr); // only the direct re-enumeration below
    for (const wchar_t* monitor : {L"panel", L"benq", L"dell", L"plain", L"aoc"})
        displays().unplug(monitor);
    ASSERT_TRUE(displaysPlugin->reEnumerate());

    const std::vector<Published> events = log.all();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].key, L"ConfigChanged");
    ASSERT_TRUE(events[0].pairs);
    EXPECT_TRUE(events[0].pairs->empty());
}

TEST_F(DisplayChangeEventsTest, AConsoleConnectAfterARemoteSessionEnumeratesAgain)
{
    ASSERT_NE(displaysPlugin, nullptr);
    fireSession(WTS_CONSOLE_CONNECT);
    EXPECT_TRUE(published(0).empty());

    fireSession(WTS_REMOTE_DISCONNECT);
    fireSession(WTS_CONSOLE_CONNECT);
    EXPECT_EQ(published(1).size(), 1u);

    // A remote session connected again: the next console connect is an ordinary one, which
    // publishes nothing further.
    fireSession(WTS_REMOTE_CONNECT);
    fireSession(WTS_CONSOLE_CONNECT);
    EXPECT_EQ(published(1).size(), 1u);
}

} // namespace
