// The product's companion-service client (plug-in 13): window operations go through the service
// only while its marker window exists.
#include "ServiceFixture.h"

#include <Product.h>

#include <sim/Desktop.h>
#include <sim/NamedPipes.h>

#include <memory>

namespace {

class ServiceThroughProductTest : public test::MachineTest {
protected:
    // The description string picks the machine the test runs on, so subclasses pass their own to
    // get a machine with or without the companion service.
    explicit ServiceThroughProductTest(std::string description = {}) : MachineTest(kFast, std::move(description)) {}
    ~ServiceThroughProductTest() override
    {
        // product_ is set only by startClient, so a test that never started the product has
        // nothing to stop.
        if (product_)
            product_->stop();
    }

    // Builds the whole product so the client under test is the plug-in the product itself loaded;
    // the pointer cast yields null when that plug-in is absent or is not an IVMKService, which is
    // why every caller asserts it first.
    VMK::IVMKService* startClient()
    {
        product_ = std::make_unique<VMK::Product>(nullptr, nullptr);
        product_->start();
        return dynamic_cast<VMK::IVMKService*>(product_->getPlugin(VMK::kServicePluginId));
    }

    // setWindowPos takes a width and height while GetWindowRect returns edges, so 10, 20, 300, 200
    // must read back as {10, 20, 310, 220}; a failed GetWindowRect counts as a mismatch.
    static bool placedAt(HWND window, RECT expected)
    {
        RECT rect{};
        return GetWindowRect(window, &rect) && rect.left == expected.left && rect.top == expected.top &&
               rect.right == expected.right && rect.bottom == expected.bottom;
    }

    std::unique_ptr<VMK::Product> product_;
};

TEST_F(ServiceThroughProductTest, WithoutTheServiceAWindowMovesAndIsRestoredLocally)
{
    // Any client traffic on the service's channel pipe would connect to this watcher; the final
    // check that it saw no calls proves the move and restore stayed local.
    auto watching = std::make_shared<test::WatchingPipe>();
    machine().component<sim::NamedPipes>().add(L"TAVOMonovue_DesktopPartition_Service_1", watching);
    VMK::IVMKService* client = startClient();
    ASSERT_NE(client, nullptr);
    const HWND window = test::programWindow();
    // The default machine runs no companion service, so the marker window is absent and every
    // operation must fall back to local calls.
    EXPECT_FALSE(client->isHelperWindowPresent());
    EXPECT_TRUE(client->setWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER));
    EXPECT_TRUE(placedAt(window, RECT{10, 20, 310, 220}));

    // A minimised window comes back where it was before, not merely raised while still minimised.
    ShowWindow(window, SW_MINIMIZE);
    ASSERT_TRUE(IsIconic(window));
    EXPECT_TRUE(client->restoreWindow(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_TRUE(placedAt(window, RECT{10, 20, 310, 220}));
    EXPECT_EQ(watching->calls, 0);
}

class RunningServiceTest : public ServiceThroughProductTest {
protected:
    // companionMachine() gives the fixture a machine on which the companion service is installed
    // and running.
    RunningServiceTest() : ServiceThroughProductTest(test::companionMachine()) {}

    sim::CompanionService& service()
    {
        // A reference cast throws instead of returning null, so a program of the wrong kind fails
        // the test outright.
        return dynamic_cast<sim::CompanionService&>(
            *machine().component<sim::Services>().program(L"TAVOMonovueService"));
    }
};

TEST_F(RunningServiceTest, TheServiceMovesTheWindowUntilItStops)
{
    VMK::IVMKService* client = startClient();
    ASSERT_NE(client, nullptr);
    const HWND window = test::programWindow();
    ASSERT_TRUE(client->isHelperWindowPresent());
    EXPECT_TRUE(client->setWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER));
    EXPECT_TRUE(placedAt(window, RECT{10, 20, 310, 220}));
    // The move went through the service: exactly one request, carrying command 1, was recorded.
    ASSERT_EQ(service().requests().size(), 1u);
    EXPECT_EQ(service().requests()[0].command, 1);

    // Stopping the service removes its marker window, so the second move must be done locally: the
    // window still lands at {40, 50, 340, 250} while the request count stays at one.
    ASSERT_TRUE(machine().component<sim::Services>().stop(L"TAVOMonovueService"));
    EXPECT_FALSE(client->isHelperWindowPresent());
    EXPECT_TRUE(client->setWindowPos(window, nullptr, 40, 50, 300, 200, SWP_NOZORDER));
    EXPECT_TRUE(placedAt(window, RECT{40, 50, 340, 250}));
    EXPECT_EQ(service().requests().size(), 1u);
}

} // namespace
