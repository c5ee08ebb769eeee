/*
 * Tests the event bus reached through test::BusProduct. EventListener subscribes handlers for
 * data, system and plug-in events by (kind, id), and the product's fire calls deliver them.
 * Recorder logs each delivery and can act during it, and Subscriber leaves the bus only through
 * the listener in its first base. The tests cover which subscriptions match, duplicates,
 * unsubscribing, subscribers removed or added during a dispatch, one-at-a-time delivery across
 * threads, re-entrant firing on one thread, and clearing one kind.
 */
#include "support/BusProduct.h"

#include <DataEventArgs.h>
#include <EventListener.h>
#include <WmNotificationArgs.h>
#include <support/MachineTest.h>
#include <support/WaitUntil.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <memory>
#include <set>
#include <tuple>
#include <vector>

using namespace VMK;

namespace {

// (kind, id) of one delivered event.
using Delivery = std::pair<int, int>;

// A subscriber of all three kinds that records what reaches it and may act while handling.
class Recorder : public IDataEvent, public ISystemEvent, public IPluginEvent {
public:
    // Both data callbacks record the same kind, so a test cannot tell which one the bus used.
    void onDataEvent(int id, DataEventArgs*) override { deliver(kDataEventKind, id); }
    void onDataEvent2(int id, DataEventArgs*) override { deliver(kDataEventKind, id); }
    void onSystemEvent(int id, SystemEventArgs*) override { deliver(kSystemEventKind, id); }
    void onPluginEvent(int id, int) override { deliver(kPluginEventKind, id); }

    // Deliveries are kept in arrival order, and whileHandling runs after each one is recorded,
    // while the dispatch is still in progress.
    std::vector<Delivery> received;
    std::function<void()> whileHandling;

private:
    void deliver(int kind, int id)
    {
        received.emplace_back(kind, id);
        if (whileHandling) {
            whileHandling();
        }
    }
};

// Holds a subscriber's listener in a base class, as plug-in bases do: when it is destroyed,
// the subscriber's interfaces are already gone.
struct ListenerHolder {
    EventListener listener;
};

// A subscriber that, like a plug-in, leaves the bus only through its EventListener.
class Subscriber : public ListenerHolder, public IDataEvent, public ISystemEvent, public IPluginEvent {
public:
    // The counter is the test's own, so calls made to several subscribers add up and can be read
    // after they are deleted.
    explicit Subscriber(int& calls) : calls_(calls) {}
    void onDataEvent(int, DataEventArgs*) override { ++calls_; }
    void onDataEvent2(int, DataEventArgs*) override { ++calls_; }
    void onSystemEvent(int, SystemEventArgs*) override { ++calls_; }
    void onPluginEvent(int, int) override
    {
        ++calls_;
        // Only plug-in events run the hook, which lets one handler destroy another subscriber
        // mid-dispatch.
        if (onCall) {
            onCall();
        }
    }

    std::function<void()> onCall;

private:
    int& calls_;
};

// Arguments are built on the stack for each call and die when it returns. A kind other than the
// three fires nothing.
void fire(IProduct& product, int kind, int id)
{
    DataEventArgs data(L"key");
    WmNotificationArgs system(0, 0, 0);
    switch (kind) {
    case kDataEventKind:
        product.fireDataEvent(id, &data);
        break;
    case kSystemEventKind:
        product.fireSystemEvent(id, &system);
        break;
    case kPluginEventKind:
        product.firePluginEvent(id, 1);
        break;
    }
}

class EventAggregatorTest : public test::MachineTest {
protected:
    EventAggregatorTest() : MachineTest(kFast) {}

    // Every (kind, id) the tests fire.
    std::vector<Delivery> allEvents() const
    {
        // This yields 3 kinds × 4 ids = 12 pairs, ordered system, plug-in, then data. fireAll
        // fires them in this order, so expected lists follow it.
        std::vector<Delivery> events;
        for (int kind : {kSystemEventKind, kPluginEventKind, kDataEventKind}) {
            for (int id : {-2, 1, 2, 3}) {
                events.emplace_back(kind, id);
            }
        }
        return events;
    }

    void fireAll()
    {
        for (auto [kind, id] : allEvents()) {
            fire(product, kind, id);
        }
    }

    // Each test gets a new fixture, and with it a bus with no subscriptions.
    test::BusProduct product;
};

TEST_F(EventAggregatorTest, DeliversExactlyTheSubscribedKindsAndIds)
{
    struct Case {
        const char* name;
        std::vector<Delivery> subscriptions;
    };
    const Case cases[] = {
        {"nothing", {}},
        {"data 3 only", {{kDataEventKind, 3}}},
        {"plug-in 3 only", {{kPluginEventKind, 3}}},
        {"system 1 and page broadcasts", {{kSystemEventKind, 1}, {kDataEventKind, -2}}},
        {"same id, every kind", {{kSystemEventKind, 2}, {kPluginEventKind, 2}, {kDataEventKind, 2}}},
        {"twice the same is once", {{kDataEventKind, 2}, {kDataEventKind, 2}}},
        {"unknown kind", {{7, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder recorder;
        EventListener listener;
        for (auto [kind, id] : c.subscriptions) {
            // The untyped overload takes one base pointer. The "system 1" case, subscribed through
            // IDataEvent*, still expects a system delivery, so the kind argument, not the
            // pointer's type, decides what arrives.
            listener.subscribe(&product, kind, id, static_cast<IDataEvent*>(&recorder));
        }
        fireAll();

        std::vector<Delivery> expected;
        for (const Delivery& event : allEvents()) {
            for (const Delivery& subscription : c.subscriptions) {
                // The break keeps an event subscribed twice to one expected delivery. Kind 7
                // matches nothing fired, so that case expects nothing.
                if (subscription == event) {
                    expected.push_back(event);
                    break;
                }
            }
        }
        EXPECT_EQ(recorder.received, expected);
    }
}

TEST_F(EventAggregatorTest, TypedSubscribeDerivesTheKindFromTheInterface)
{
    Recorder recorder;
    EventListener listener;
    // The expected order follows fireAll (system, plug-in, data), not the order of these
    // subscriptions.
    listener.subscribe<IDataEvent>(&product, 3, &recorder);
    listener.subscribe<ISystemEvent>(&product, 1, &recorder);
    listener.subscribe<IPluginEvent>(&product, 2, &recorder);
    // A type that is none of the three interfaces subscribes nothing.
    listener.subscribe<Recorder>(&product, 3, &recorder);
    fireAll();
    EXPECT_EQ(recorder.received,
              (std::vector<Delivery>{{kSystemEventKind, 1}, {kPluginEventKind, 2}, {kDataEventKind, 3}}));
}

TEST_F(EventAggregatorTest, OneUnsubscribeRemovesAHandlerSubscribedTwice)
{
    Recorder recorder;
    EventListener listener;
    listener.subscribe<IDataEvent>(&product, 2, &recorder);
    listener.subscribe<IDataEvent>(&product, 2, &recorder);
    fire(product, kDataEventKind, 2);
    // The first fire delivered once despite two subscriptions, and one unsubscribe leaves none for
    // the second fire.
    listener.unsubscribe<IDataEvent>(&product, 2, &recorder);
    fire(product, kDataEventKind, 2);
    EXPECT_EQ(recorder.received, (std::vector<Delivery>{{kDataEventKind, 2}}));
}

TEST_F(EventAggregatorTest, DestroyingTheListenerDropsAllItsSubscriptions)
{
    int calls = 0;
    auto* subscriber = new Subscriber(calls);
    subscriber->listener.subscribe<IDataEvent>(&product, 3, subscriber);
    subscriber->listener.subscribe<ISystemEvent>(&product, 1, subscriber);
    subscriber->listener.subscribe<IPluginEvent>(&product, 3, subscriber);
    fireAll();
    // Of the 12 events fired, three match: data 3, system 1 and plug-in 3.
    ASSERT_EQ(calls, 3);

    // The subscriber's own destructor does nothing about the bus: its listener must remove all
    // three entries, although the subscriber is half destroyed by then.
    delete subscriber;
    Recorder witness;
    EventListener witnessListener;
    for (auto [kind, id] : allEvents()) {
        // The witness takes every pair, and calls staying at 3 shows none of the deleted
        // subscriber's entries is reached. The witness still gets all 12 in firing order.
        witnessListener.subscribe(&product, kind, id, static_cast<ISystemEvent*>(&witness));
    }
    fireAll();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(witness.received, allEvents());
}

TEST_F(EventAggregatorTest, AHandlerUnsubscribedDuringADispatchIsNotCalledAfterwards)
{
    // Handlers are called in ascending address order: first[0] runs before first[1].
    Recorder handlers[2];
    EventListener listeners[2];
    for (int i = 0; i < 2; ++i) {
        listeners[i].subscribe<IDataEvent>(&product, 2, &handlers[i]);
    }
    // Handler 0 runs first and removes handler 1 from the same event, and the bus must then skip
    // it.
    handlers[0].whileHandling = [&] { listeners[1].unsubscribe<IDataEvent>(&product, 2, &handlers[1]); };
    fire(product, kDataEventKind, 2);
    EXPECT_EQ(handlers[0].received.size(), 1u);
    EXPECT_TRUE(handlers[1].received.empty());
}

TEST_F(EventAggregatorTest, ASubscriberDestroyedByAnEarlierHandlerIsNotCalled)
{
    int calls = 0;
    auto a = std::make_unique<Subscriber>(calls);
    auto b = std::make_unique<Subscriber>(calls);
    // Handlers run in ascending address order; the later one is destroyed by the earlier one.
    if (static_cast<void*>(b.get()) < static_cast<void*>(a.get())) {
        std::swap(a, b);
    }
    a->listener.subscribe<IPluginEvent>(&product, 3, a.get());
    b->listener.subscribe<IPluginEvent>(&product, 3, b.get());
    a->onCall = [&] { b.reset(); };

    fire(product, kPluginEventKind, 3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(b, nullptr);
}

TEST_F(EventAggregatorTest, AHandlerSubscribedDuringADispatchWaitsForTheNextEvent)
{
    Recorder first;
    Recorder late;
    EventListener listener;
    listener.subscribe<IDataEvent>(&product, 5, &first);
    first.whileHandling = [&] {
        listener.subscribe<IDataEvent>(&product, 5, &late);
        // The hook clears itself, so the second fire adds no further subscription. That fire
        // reaches first (2 in all) and late once.
        first.whileHandling = nullptr;
    };
    fire(product, kDataEventKind, 5);
    EXPECT_TRUE(late.received.empty());
    fire(product, kDataEventKind, 5);
    EXPECT_EQ(late.received.size(), 1u);
    EXPECT_EQ(first.received.size(), 2u);
}

// Counts how many deliveries overlap: a handler that takes time, reached from several threads.
class SlowHandler : public IDataEvent, public IPluginEvent {
public:
    void onDataEvent(int, DataEventArgs*) override { handle(); }
    void onDataEvent2(int, DataEventArgs*) override { handle(); }
    void onPluginEvent(int, int) override { handle(); }

    // inside counts handlers running now, mostInside is the highest such count seen, and
    // deliveries is the total.
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};
    std::atomic<int> deliveries{0};

private:
    void handle()
    {
        const int now = ++inside;
        int most = mostInside.load();
        // compare_exchange_weak reloads most when it fails. The loop ends once the stored peak is
        // at least now, so the peak only ever rises.
        while (now > most && !mostInside.compare_exchange_weak(most, now)) {
        }
        // The pause widens each delivery, so any overlap between threads would show in mostInside.
        Sleep(2);
        ++deliveries;
        --inside;
    }
};

struct FiringThread {
    test::BusProduct* product;
    int kind;
    int events;
};

DWORD WINAPI fireFromThread(LPVOID parameter)
{
    auto* job = static_cast<FiringThread*>(parameter);
    for (int i = 0; i < job->events; ++i) {
        // Every firing uses id 4, the id both subscriptions use.
        fire(*job->product, job->kind, 4);
    }
    return 0;
}

TEST_F(EventAggregatorTest, EventsFiredOnThreeThreadsAreDeliveredOneAtATime)
{
    SlowHandler handler;
    EventListener listener;
    listener.subscribe<IDataEvent>(&product, 4, &handler);
    listener.subscribe<IPluginEvent>(&product, 4, &handler);

    constexpr int kEventsPerThread = 20;
    // Two threads fire data events and one fires plug-in events, so serialization is checked
    // across kinds as well.
    FiringThread jobs[3] = {{&product, kDataEventKind, kEventsPerThread},
                            {&product, kPluginEventKind, kEventsPerThread},
                            {&product, kDataEventKind, kEventsPerThread}};
    HANDLE threads[3];
    for (int i = 0; i < 3; ++i) {
        threads[i] = CreateThread(nullptr, 0, fireFromThread, &jobs[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    for (HANDLE thread : threads)
        ASSERT_TRUE(test::waitForObject(thread, 60000));
    for (HANDLE thread : threads) {
        CloseHandle(thread);
    }
    // 3 × 20 = 60 deliveries with a peak of 1: no two handlers ran at once, even for different
    // kinds.
    EXPECT_EQ(handler.deliveries.load(), 3 * kEventsPerThread);
    EXPECT_EQ(handler.mostInside.load(), 1);
}

TEST_F(EventAggregatorTest, AHandlerMayFireFurtherEventsOnItsOwnThread)
{
    Recorder outer;
    Recorder inner;
    EventListener listener;
    listener.subscribe<ISystemEvent>(&product, 6, &outer);
    listener.subscribe<IDataEvent>(&product, 3, &inner);
    // The inner data event is delivered inside the outer system dispatch. So one-at-a-time
    // delivery must still let the same thread fire again.
    outer.whileHandling = [&] { fire(product, kDataEventKind, 3); };
    fire(product, kSystemEventKind, 6);
    EXPECT_EQ(inner.received, (std::vector<Delivery>{{kDataEventKind, 3}}));
}

TEST_F(EventAggregatorTest, ClearingOneKindLeavesTheOthers)
{
    Recorder recorder;
    EventListener listener;
    listener.subscribe<IDataEvent>(&product, 3, &recorder);
    listener.subscribe<ISystemEvent>(&product, 1, &recorder);
    listener.subscribe<IPluginEvent>(&product, 3, &recorder);
    // Only the data and system lists are cleared on the bus itself; the plug-in subscription
    // stays, so plug-in 3 alone arrives.
    product.bus.clearDataListeners();
    product.bus.clearSystemListeners();
    fireAll();
    EXPECT_EQ(recorder.received, (std::vector<Delivery>{{kPluginEventKind, 3}}));
}

} // namespace
