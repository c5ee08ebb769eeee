// The queue of partition messages: records wait for the dispatcher, each is handled once and in
// order on the dispatcher's thread, heap records travel intact and are freed when left behind.
#include "PartitionFixture.h"

#include <DPDropRect.h>
#include <DPEditSnapshot.h>
#include <EmptyJob.h>
#include <PartitionMessageQueue.h>
#include <Product.h>

#include <gtest/gtest.h>

#include <thread>

namespace {

using test::RecordingDispatcher;

class PartitionMessageQueueTest : public test::MachineTest {
protected:
    // The product is started in the constructor so its worker can take jobs before any test body
    // runs, and stopped in the destructor after the body and its local dispatchers are gone.
    PartitionMessageQueueTest() : product(nullptr, nullptr, VMK::ProductBuilders{}) { product.start(); }
    ~PartitionMessageQueueTest() override { product.stop(); }

    // Runs everything posted to the product's worker so far.
    void drainWorker()
    {
        // The empty job is posted at normal priority behind whatever was posted before it, so once
        // its token's wait returns, those earlier jobs have had their turn on the worker.
        std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
        std::shared_ptr<VMK::WorkOperation> token;
        // If posting fails, the assertion returns from this helper before the null token is used,
        // and the test is marked failed.
        ASSERT_TRUE(product.runOnWorker(&job, &token, VMK::IVMKThread::kPostNormal));
        token->wait(-1);
    }

    VMK::Product product;
    VMK::PartitionMessageQueue queue;
};

TEST_F(PartitionMessageQueueTest, RecordsWaitForTheDispatcherAndAreHandledOnceInOrder)
{
    // Both records are queued while no dispatcher is attached, so nothing yet exists that could
    // handle them.
    queue.queue(VMK::kMonitorsChangedMessage, 0, 0, nullptr);
    queue.queue(VMK::kApplyLayoutMessage, 2, 9, nullptr);
    drainWorker();
    EXPECT_EQ(queue.pending(), 2u); // nothing ran them on the worker

    RecordingDispatcher dispatcher;
    // Attaching and then draining hands over the records that were waiting, in the order they were
    // queued.
    dispatcher.attach(product, queue);
    dispatcher.drain();
    EXPECT_EQ(dispatcher.messages(), (std::vector<int32_t>{VMK::kMonitorsChangedMessage, VMK::kApplyLayoutMessage}));
    // Every record is flagged as handled on the dispatcher's thread, not on the thread that queued
    // it or on the worker.
    for (const auto& handled : dispatcher.handled())
        EXPECT_TRUE(handled.onDispatcherThread);

    // A later record has its own job: handled now, not when the next one comes.
    queue.queue(VMK::kSnapToZoneMessage, 0x10, 0x203, reinterpret_cast<HWND>(0x10));
    dispatcher.drain();
    EXPECT_EQ(dispatcher.messages(), (std::vector<int32_t>{VMK::kMonitorsChangedMessage, VMK::kApplyLayoutMessage,
                                                           VMK::kSnapToZoneMessage}));
    EXPECT_EQ(queue.pending(), 0u);
    // The queue is detached while the local dispatcher still exists, so no later record is
    // delivered to it.
    queue.detachDispatcher();
}

TEST_F(PartitionMessageQueueTest, AfterTheDispatcherIsGoneRecordsWaitForTheNextOne)
{
    {
        RecordingDispatcher first;
        first.attach(product, queue);
        queue.queue(VMK::kPauseMessage, 5, 0, nullptr);
        first.drain();
        EXPECT_EQ(first.messages(), std::vector<int32_t>{VMK::kPauseMessage});
        // Detaching inside the scope leaves the queue with no dispatcher once `first` is destroyed
        // at the closing brace.
        queue.detachDispatcher();
    }
    queue.queue(VMK::kApplyLayoutMessage, 1, 2, nullptr);
    queue.queue(VMK::kGridOverlaysMessage, 0, 1, nullptr);
    // The worker is drained to show that nothing handles these records without a dispatcher, so
    // both stay pending.
    drainWorker();
    EXPECT_EQ(queue.pending(), 2u);
    RecordingDispatcher second;
    second.attach(product, queue);
    second.drain();
    // The second dispatcher sees only the two records queued after the first one was detached; the
    // pause record was already handled and is not repeated.
    EXPECT_EQ(second.messages(), (std::vector<int32_t>{VMK::kApplyLayoutMessage, VMK::kGridOverlaysMessage}));
    queue.detachDispatcher();
}

TEST_F(PartitionMessageQueueTest, AnEditorSnapshotArrivesIntact)
{
    RecordingDispatcher dispatcher;
    dispatcher.attach(product, queue);
    std::vector<RECT> seen;
    // The callback gets the raw record, casts its data back to the snapshot and copies out monitor
    // 2's cells before anything else happens to that data.
    dispatcher.inspect = [&seen](const VMK::PartitionMessage& record) {
        seen = reinterpret_cast<const VMK::DPEditSnapshot*>(record.data)->cells(2);
    };
    // The snapshot goes on the heap and travels as an INT_PTR in the record; the test keeps no
    // owner for it.
    auto* snapshot = new VMK::DPEditSnapshot();
    snapshot->add(2, {{3840, 0, 4799, 1079}, {4800, 0, 5759, 1079}});
    queue.queue(VMK::kSaveEditMessage, 0, reinterpret_cast<INT_PTR>(snapshot), nullptr);
    dispatcher.drain();
    ASSERT_EQ(seen.size(), 2u);
    // The second cell comes out with the same edges that were added, 4800 on the left and 1079 at
    // the bottom.
    EXPECT_EQ(seen[1].left, 4800);
    EXPECT_EQ(seen[1].bottom, 1079);
    queue.detachDispatcher();
}

TEST_F(PartitionMessageQueueTest, RecordsLeftAtDestructionAreFreedWithTheirData)
{
    auto left = std::make_unique<VMK::PartitionMessageQueue>();
    // Two records carry heap data, a drop rectangle and an edit snapshot, and the third carries
    // plain values only; none of them is ever dispatched.
    left->queue(VMK::kPreviewDropMessage, 0, reinterpret_cast<INT_PTR>(new VMK::DPDropRect{2, 0, 0, 0.5f, 1}), nullptr);
    auto* snapshot = new VMK::DPEditSnapshot();
    snapshot->add(1, {{0, 0, 99, 99}});
    left->queue(VMK::kSaveEditMessage, 0, reinterpret_cast<INT_PTR>(snapshot), nullptr);
    left->queue(VMK::kApplyLayoutMessage, 1, 9, nullptr);
    EXPECT_EQ(left->pending(), 3u);
    left.reset(); // the leak check of the address sanitizer sees both records go
}

TEST_F(PartitionMessageQueueTest, TheStorageGrowsByDoublingAndIsReused)
{
    // Starting at 16 slots and doubling, 100 records need 128 slots, which takes four allocations.
    for (int i = 0; i < 100; ++i)
        queue.queue(VMK::kDragMoveMessage, i, 0, nullptr);
    EXPECT_EQ(queue.storageAllocations(), 4u); // 16, 32, 64, 128 records
    RecordingDispatcher dispatcher;
    dispatcher.attach(product, queue);
    dispatcher.drain();
    // After the drain, these 120 records fit in the 128 slots already held, so no fifth allocation
    // is made.
    for (int i = 0; i < 120; ++i)
        queue.queue(VMK::kDragMoveMessage, i, 0, nullptr);
    dispatcher.drain();
    EXPECT_EQ(queue.storageAllocations(), 4u);
    const auto handled = dispatcher.handled();
    ASSERT_EQ(handled.size(), 220u);
    // Index 100 + i holds the i-th record of the second batch, so reusing the storage kept the
    // queue order.
    for (int i = 0; i < 120; ++i)
        EXPECT_EQ(handled[100 + i].value, i);
    queue.detachDispatcher();
}

TEST_F(PartitionMessageQueueTest, ThreadsQueueingAtOnceLoseNothingAndKeepTheirOrder)
{
    RecordingDispatcher dispatcher;
    dispatcher.attach(product, queue);
    // Each value is t * 1000 + i with i below 1000, so value / 1000 gives the thread and value %
    // 1000 gives that thread's sequence number.
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                queue.queue(VMK::kDragMoveMessage, t * 1000 + i, 0, nullptr);
        });
    }
    for (auto& thread : threads)
        thread.join();
    dispatcher.drain();
    const auto handled = dispatcher.handled();
    ASSERT_EQ(handled.size(), static_cast<size_t>(kThreads * kEach));
    // Each thread keeps its own expected counter: order is checked within a thread only, and any
    // interleaving between threads is accepted.
    std::vector<int> next(kThreads, 0);
    for (const auto& record : handled) {
        const int thread = static_cast<int>(record.value / 1000);
        EXPECT_EQ(record.value % 1000, next[thread]++);
    }
    queue.detachDispatcher();
}

} // namespace
