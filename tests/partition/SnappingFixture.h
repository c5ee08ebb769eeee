#pragma once
// The program's own product on the default machine for snapping by dragging: the real displays
// plug-in, the companion-service client without its service, the brand's partition with its
// window and dispatcher, and simulated programs' windows dragged by the user's mouse. The test
// plays the application's WinEvent translation by firing the system events itself.
#include "DispatcherReads.h"
#include "PlacementFixture.h"

#include "support/CallJob.h"
#include "support/SnapNotices.h"
#include "support/StandInApp.h"
#include "support/WaitUntil.h"

#include <DPMsgDispatcher.h>
#include <DPPlugin_TAVO.h>
#include <DPSync.h>
#include <IVMKThread.h>
#include <PartitionServices.h>
#include <Product.h>
#include <ProductBuilders.h>
#include <SystemEventId.h>
#include <WinEventsHookArgs.h>
#include <WindowsMgr.h>
#include <WorkOperation.h>

#include <sim/MousePointer.h>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace test {

class SnappingFixture : public PlacementTest {
protected:
    void SetUp() override
    {
        // Stepped: the displays plug-in's reads of the monitors at the start and the partition's
        // waits at its stop pass at once, and neither the send-to panel's wait for its windows
        // nor the tests' waits run out while a loaded host has not yet run the threads they wait for.
        clock().setStepped(true);
        product_ = std::make_unique<VMK::Product>(&app_, nullptr, builders());
        product_->start();
        product_->addListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&snaps_));
        partition_ = dynamic_cast<VMK::DesktopPartitonPlugin*>(product_->getPlugin(VMK::kPartitionPluginId));
        ASSERT_NE(partition_, nullptr);
        ASSERT_TRUE(waitUntil([this] {
            return partition_->getState() == VMK::kPluginRunning && VMK::DPPluginWindow != nullptr &&
                   dispatcher().exists();
        }));
    }
    void TearDown() override { stopProduct(); }
    // The program's plug-ins; a test may replace the partition.
    virtual VMK::ProductBuilders builders() { return VMK::productBuilders(); }
    void stopProduct()
    {
        if (!product_)
            return;
        product_->removeListener(VMK::kDataEventKind, VMK::kPartitionPluginId, static_cast<VMK::IDataEvent*>(&snaps_));
        product_->stop();
        product_.reset();
    }

    static VMK::DPMsgDispatcher& dispatcher() { return VMK::DPMsgDispatcher::process(); }
    // Runs `read` on the dispatcher's thread (see onDispatcherThread).
    template <typename Read>
    auto onDispatcher(Read read)
    {
        return onDispatcherThread(*product_, read);
    }
    size_t zoneCount(int monitor) { return zoneCountOnDispatcher(*product_, monitor); }
    std::optional<INT_PTR> snappedZone(HWND window) { return snappedZoneOnDispatcher(*product_, window); }
    sim::MousePointer& mouse() { return machine().component<sim::MousePointer>(); }
    // What the application makes of the WinEvents of a window of another process.
    void windowEvent(int id, HWND window)
    {
        VMK::WinEventsHookArgs args(window, OBJID_WINDOW, CHILDID_SELF, 0, GetTickCount());
        product_->fireSystemEvent(id, &args);
    }
    uint32_t handleOf(HWND window) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window)); }
    bool at(HWND window, const Edges& expected)
    {
        return waitUntil([&] { return edges(windowRect(window)) == expected; });
    }
    // The partition switched on and this process its owner, so that drags become messages.
    void enableSnapping()
    {
        partition_->setEnabled(true);
        ASSERT_TRUE(waitUntil([] { return VMK::isPartitionOwner(); }));
    }
    // Layout 1 on the DELL and the window snapped into its right half.
    HWND snappedWindow()
    {
        partition_->setLayout(1, 1);
        EXPECT_TRUE(waitUntil([this] { return zoneCount(1) == 2; }));
        const HWND window = createWindow({});
        partition_->snapWindow(1, 2, 0, window, 0);
        EXPECT_TRUE(at(window, {1914, 0, 3847, 2119}));
        return window;
    }

    test::StandInApp app_;
    test::SnapNotices snaps_;
    std::unique_ptr<VMK::Product> product_;
    VMK::DesktopPartitonPlugin* partition_ = nullptr;
};

} // namespace test
