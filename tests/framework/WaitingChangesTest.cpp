// The keeper of a store file's waiting changes: what the person did, in order, kept beside the
// file the moment the file cannot take it, made on the file as a later run reads it, removed only
// by the write that took it, and tried again every three seconds on the store's thread.
#include "support/MachineTest.h"
#include "support/WaitUntil.h"

#include <Delegate.h>
#include <IExecute.h>
#include <ITimerToken.h>
#include <Utf8Text.h>
#include <VMKThread.h>
#include <WaitingChanges.h>

#include <sim/Disk.h>

#include <windows.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace {

using Entries = std::map<std::wstring, std::wstring>;

constexpr const wchar_t* kFile = L"C:\\ProgramData\\store.xml";
constexpr const wchar_t* kSide = L"C:\\ProgramData\\store.xml.pending";

// A store's model: each record carries its value in "v".
class MapModel : public VMK::IChangeTarget {
public:
    explicit MapModel(Entries entries = {}) : entries(std::move(entries)) {}
    void put(const std::wstring& key, const pugi::xml_node& record) override
    {
        entries[key] = VMK::fromUtf8(record.attribute("v").value());
    }
    void remove(const std::wstring& key) override { entries.erase(key); }
    void clear() override { entries.clear(); }

    Entries entries;
};

// One change as a test writes it: a put of `value`, a remove (no value), or a clear (key "*").
struct Change {
    std::wstring key;
    std::optional<std::wstring> value;
};

void make(VMK::WaitingChanges& changes, const Change& change)
{
    if (change.key == L"*") {
        changes.clear();
    } else if (change.value) {
        pugi::xml_document record;
        pugi::xml_node element = record.append_child("r");
        element.append_attribute("v") = VMK::toUtf8(*change.value).c_str();
        changes.put(change.key, element);
    } else {
        changes.remove(change.key);
    }
}

// A timer that runs its job on a thread of its own after each interval of machine time, as the
// main window's timer runs it on the main thread.
class ThreadTimer : public VMK::ITimerToken {
public:
    ThreadTimer(std::shared_ptr<VMK::IVMKJob> job, UINT intervalMs) : job_(std::move(job)), intervalMs_(intervalMs)
    {
        stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, &ThreadTimer::main, this, 0, nullptr);
    }
    ~ThreadTimer() override
    {
        stop();
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(stop_);
    }
    void start(int) override {}
    void stop() override
    {
        running_ = false;
        SetEvent(stop_);
    }
    void restart(UINT) override {}
    int isRunning() override { return running_ ? 1 : 0; }
    UINT getId() override { return 0x8001; }

private:
    static DWORD WINAPI main(void* self)
    {
        auto* timer = static_cast<ThreadTimer*>(self);
        while (WaitForSingleObject(timer->stop_, timer->intervalMs_) == WAIT_TIMEOUT)
            timer->job_->run(nullptr);
        return 0;
    }

    std::shared_ptr<VMK::IVMKJob> job_;
    UINT intervalMs_;
    std::atomic<bool> running_{true};
    HANDLE stop_ = nullptr;
    HANDLE thread_ = nullptr;
};

// Only timers: the keeper hands its writes to the store's thread itself.
class TimerDispatcher : public VMK::IExecute {
public:
    bool runOnUiThread(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*, int) override
    {
        return false;
    }
    bool runOnWorker(std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*, int) override
    {
        return false;
    }
    bool runOnThread(VMK::IVMKThread*, std::shared_ptr<VMK::IVMKJob>*, std::shared_ptr<VMK::WorkOperation>*,
                     int) override
    {
        return false;
    }
    bool runDetached(std::shared_ptr<VMK::IVMKJob>*) override { return false; }
    bool startTimer(UINT, UINT intervalMs, bool, std::shared_ptr<VMK::IVMKJob>* job, VMK::TimerToken* token) override
    {
        auto timer = std::make_shared<ThreadTimer>(*job, intervalMs);
        std::lock_guard guard(lock_);
        timers_.push_back(timer);
        if (token)
            *token = VMK::TimerToken(timer);
        return true;
    }
    bool withPresenter(VMK::Object*, const std::function<void(VMK::IPresenter2*)>&) override { return false; }

    size_t started()
    {
        std::lock_guard guard(lock_);
        return timers_.size();
    }

private:
    std::mutex lock_;
    std::vector<std::shared_ptr<ThreadTimer>> timers_;
};

class WaitingChangesTest : public test::MachineTest {
protected:
    sim::Disk& disk() { return machine().component<sim::Disk>(); }
    std::optional<std::string> text(const std::wstring& path)
    {
        const auto bytes = disk().readFile(path);
        return bytes ? std::optional<std::string>(std::string(bytes->begin(), bytes->end())) : std::nullopt;
    }

    // A run that notes `changes` and finds the file held: they are kept beside it.
    void keepInARun(const std::vector<Change>& changes)
    {
        VMK::WaitingChanges keeper(L"Test", kFile);
        for (const Change& change : changes)
            make(keeper, change);
        EXPECT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
    }
    // What the next run's load makes of the file as it reads `file`.
    Entries madeByTheNextRun(Entries file)
    {
        VMK::WaitingChanges keeper(L"Test", kFile);
        MapModel model(std::move(file));
        keeper.replay(model);
        return model.entries;
    }
};

TEST_F(WaitingChangesTest, ANextRunMakesWhatThePersonDidOnTheFileAsItReadsThenInOrder)
{
    const Entries file = {{L"a", L"1"}, {L"b", L"2"}};
    const struct {
        const char* what;
        std::vector<Change> changes;
        Entries expected;
    } cases[] = {
        {"put, replace, remove", {{L"c", L"3"}, {L"a", L"9"}, {L"b", std::nullopt}}, {{L"a", L"9"}, {L"c", L"3"}}},
        {"a key put and removed again", {{L"c", L"3"}, {L"c", std::nullopt}}, file},
        {"removed and put again", {{L"a", std::nullopt}, {L"a", L"5"}}, {{L"a", L"5"}, {L"b", L"2"}}},
        {"cleared, then one put", {{L"c", L"3"}, {L"*", {}}, {L"d", L"4"}}, {{L"d", L"4"}}},
        {"put after a clear and removed", {{L"*", {}}, {L"a", L"7"}, {L"a", std::nullopt}}, {}},
        {"texts beyond ASCII and markup",
         {{L"\u00e9<&\">", L"\U0001F600 'x' & <y>"}},
         {{L"a", L"1"}, {L"b", L"2"}, {L"\u00e9<&\">", L"\U0001F600 'x' & <y>"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(kSide);
        keepInARun(c.changes);
        EXPECT_EQ(madeByTheNextRun(file), c.expected);
    }

    // The side file as the keeper writes it: one element per change, in order.
    DeleteFileW(kSide);
    keepInARun({{L"a", L"1"}, {L"b", std::nullopt}, {L"*", {}}, {L"c", L"3"}, {L"d", std::nullopt}});
    EXPECT_EQ(text(kSide), "<?xml version=\"1.0\"?><waitingChanges version=\"1\"><clear/><put key=\"c\"><r v=\"3\"/></put>"
                           "<remove key=\"d\"/></waitingChanges>");
}

TEST_F(WaitingChangesTest, TheSideFileIsWrittenWholeTheMomentTheFileCannotTakeAChange)
{
    VMK::WaitingChanges keeper(L"Test", kFile);
    make(keeper, {L"a", L"1"});
    EXPECT_FALSE(disk().exists(kSide)) << "nothing waits before a write failed";
    const VMK::SaveAnswer answer = keeper.keep(ERROR_DISK_FULL);
    EXPECT_EQ(answer.outcome, VMK::SaveOutcome::Waiting);
    EXPECT_EQ(answer.error, static_cast<DWORD>(ERROR_DISK_FULL));
    EXPECT_TRUE(keeper.waiting());
    EXPECT_EQ(madeByTheNextRun({}), (Entries{{L"a", L"1"}}));

    make(keeper, {L"b", L"2"});
    make(keeper, {L"a", std::nullopt});
    EXPECT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
    EXPECT_EQ(madeByTheNextRun({{L"a", L"0"}}), (Entries{{L"b", L"2"}}));
    EXPECT_FALSE(disk().exists(std::wstring(kSide) + L".new"));
}

TEST_F(WaitingChangesTest, OnlyTheWriteThatTookTheChangesRemovesTheSideFile)
{
    VMK::WaitingChanges keeper(L"Test", kFile);
    make(keeper, {L"a", L"1"});
    ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
    // A write begins with what was changed so far; one more change comes while it writes.
    const VMK::WaitingChanges::Mark writing = keeper.mark();
    make(keeper, {L"b", L"2"});
    ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
    keeper.taken(writing);
    EXPECT_EQ(madeByTheNextRun({{L"a", L"1"}}), (Entries{{L"a", L"1"}, {L"b", L"2"}}))
        << "the change the write did not hold still waits";
    EXPECT_TRUE(keeper.waiting());

    keeper.taken(keeper.mark());
    EXPECT_FALSE(disk().exists(kSide));
    EXPECT_FALSE(keeper.waiting());
}

TEST_F(WaitingChangesTest, ARunThatNeverLoadsTheStoreLeavesWhatTheSideFileKeeps)
{
    for (const bool waitedFirst : {false, true}) {
        SCOPED_TRACE(waitedFirst ? "its change waited first" : "its change was written at once");
        DeleteFileW(kSide);
        keepInARun({{L"a", L"1"}, {L"b", std::nullopt}});
        int writes = 0;
        {
            // Its own change reaches the file; the earlier run's were never made on what it wrote.
            VMK::WaitingChanges keeper(L"Test", kFile);
            keeper.setWriter({nullptr, nullptr, [&writes] { ++writes; }});
            make(keeper, {L"c", L"3"});
            if (waitedFirst)
                ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
            keeper.taken(keeper.mark());
            keeper.atExit();
        }
        EXPECT_EQ(writes, 0) << "nothing waits for a write";
        EXPECT_EQ(madeByTheNextRun({{L"b", L"2"}, {L"c", L"3"}}), (Entries{{L"a", L"1"}, {L"c", L"3"}}));
    }
    // Made on the file as read, and written: the side file is done.
    VMK::WaitingChanges keeper(L"Test", kFile);
    MapModel model;
    EXPECT_EQ(keeper.replay(model), 2u);
    keeper.taken(keeper.mark());
    EXPECT_FALSE(disk().exists(kSide));
}

TEST_F(WaitingChangesTest, ASideFileItCannotUseIsSetAsideAndTheStoreKeepsItsOwn)
{
    std::string deep;
    for (int level = 0; level < 300; ++level)
        deep = "<w>" + deep + "</w>";
    const struct {
        const char* what;
        std::string side;
    } cases[] = {
        {"not XML", "put a=1"},
        {"cut off", "<waitingChanges version=\"1\"><put key=\"a\"><r v=\"1\"/>"},
        {"a document type", "<!DOCTYPE w [<!ENTITY x \"y\">]><waitingChanges version=\"1\"><clear/></waitingChanges>"},
        {"nested deeper than any file the program writes", deep},
        {"another document", "<presets pnp=\"DEL40EE\"/>"},
        {"a later version", "<waitingChanges version=\"2\"><clear/></waitingChanges>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW((std::wstring(kSide) + L".bad").c_str());
        ASSERT_TRUE(disk().writeFile(kSide, std::vector<uint8_t>(c.side.begin(), c.side.end())));
        EXPECT_EQ(madeByTheNextRun({{L"a", L"0"}}), (Entries{{L"a", L"0"}}));
        EXPECT_FALSE(disk().exists(kSide));
        EXPECT_EQ(text(std::wstring(kSide) + L".bad"), c.side);
    }
}

TEST_F(WaitingChangesTest, ASideFileOfTheEarlierFormIsTakenOnceAndWrittenInThisOne)
{
    const std::string older = "<older><set k=\"a\" v=\"1\"/><set k=\"b\" v=\"2\"/></older>";
    ASSERT_TRUE(disk().writeFile(kSide, std::vector<uint8_t>(older.begin(), older.end())));
    VMK::WaitingChanges keeper(L"Test", kFile);
    keeper.acceptOlderForm([](const pugi::xml_document& side, VMK::IChangeTarget& into) {
        if (std::string(side.document_element().name()) != "older")
            return false;
        for (const pugi::xml_node& set : side.document_element().children("set"))
            into.put(VMK::fromUtf8(set.attribute("k").value()), set);
        return true;
    });
    MapModel model(Entries{{L"c", L"3"}});
    EXPECT_EQ(keeper.replay(model), 2u);
    EXPECT_EQ(model.entries, (Entries{{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}}));
    make(keeper, {L"b", std::nullopt});
    ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
    EXPECT_EQ(text(kSide)->find("<older"), std::string::npos);
    EXPECT_EQ(madeByTheNextRun({{L"b", L"0"}}), (Entries{{L"a", L"1"}}));
}

// The side file cannot be replaced: the change waits in memory, and the side file keeps what it
// kept; once it can be, the next change that waits writes it with everything.
TEST_F(WaitingChangesTest, WhenTheSideFileCannotBeWrittenTheChangeWaitsInMemoryOnly)
{
    const struct {
        const char* what;
        std::function<HANDLE()> block; // a handle to close afterwards, or null
        std::function<void()> unblock;
    } cases[] = {
        {"held for reading by another program",
         [] { return CreateFileW(kSide, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr); }, [] {}},
        {"held without sharing",
         [] { return CreateFileW(kSide, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); }, [] {}},
        // Replaced unread, what it keeps would be lost.
        {"held so that it can be replaced but not read",
         [] { return CreateFileW(kSide, GENERIC_READ, FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0, nullptr); },
         [] {}},
        {"read-only",
         [] {
             SetFileAttributesW(kSide, FILE_ATTRIBUTE_READONLY);
             return static_cast<HANDLE>(nullptr);
         },
         [] { SetFileAttributesW(kSide, FILE_ATTRIBUTE_NORMAL); }},
        {"the disk full",
         [this] {
             disk().failWritesAfter(0);
             return static_cast<HANDLE>(nullptr);
         },
         [this] { disk().failWritesAfter(std::nullopt); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(kSide);
        keepInARun({{L"a", L"1"}});
        const std::optional<std::string> before = text(kSide);
        VMK::WaitingChanges keeper(L"Test", kFile);
        const HANDLE held = c.block();
        make(keeper, {L"b", L"2"});
        EXPECT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::WaitingInMemory);
        if (held != nullptr && held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        c.unblock();
        EXPECT_EQ(text(kSide), before);
        make(keeper, {L"c", L"3"});
        EXPECT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
        EXPECT_EQ(madeByTheNextRun({}), (Entries{{L"a", L"1"}, {L"b", L"2"}, {L"c", L"3"}}));
    }
}

// A write the file refused, the person told so: the changes it held that were never told waiting
// are dropped, and one that stood for a change told waiting gives it back; nothing of them is made
// on the file again, in this run or the next, and what waits goes on waiting.
TEST_F(WaitingChangesTest, ARefusedWriteDropsItsChangesAndGivesBackThoseToldWaiting)
{
    const Entries file = {{L"a", L"0"}, {L"b", L"2"}};
    const struct {
        const char* what;
        std::vector<Change> refused; // noted after "a" = 1 waited, then held by the refused write
        Entries expected;            // the file as read, with what still waits made on it
    } cases[] = {
        {"another key put", {{L"c", L"5"}}, {{L"a", L"1"}, {L"b", L"2"}}},
        {"the waiting key put again, twice", {{L"a", L"7"}, {L"a", L"8"}}, {{L"a", L"1"}, {L"b", L"2"}}},
        {"the waiting key removed", {{L"a", std::nullopt}}, {{L"a", L"1"}, {L"b", L"2"}}},
        {"a key of the file removed", {{L"b", std::nullopt}}, {{L"a", L"1"}, {L"b", L"2"}}},
        {"everything cleared, then a key put", {{L"*", {}}, {L"c", L"5"}}, {{L"a", L"1"}, {L"b", L"2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileW(kSide);
        VMK::WaitingChanges keeper(L"Test", kFile);
        make(keeper, {L"a", L"1"});
        ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
        for (const Change& change : c.refused)
            make(keeper, change);
        const VMK::WaitingChanges::Mark writing = keeper.mark();
        make(keeper, {L"d", L"4"}); // after the write's copy: its own write answers it
        keeper.refused(writing);
        EXPECT_TRUE(keeper.waiting());
        MapModel model(file);
        keeper.replay(model);
        Entries withLater = c.expected;
        withLater[L"d"] = L"4";
        EXPECT_EQ(model.entries, withLater);
        EXPECT_EQ(madeByTheNextRun(file), c.expected);
    }

    // Written since, the change told waiting is not given back by the refusal of a later change
    // of its key, and a later one the side file kept since is taken out of it.
    for (const bool sameKey : {true, false}) {
        SCOPED_TRACE(sameKey ? "a later change of its key" : "a later change of another key");
        DeleteFileW(kSide);
        VMK::WaitingChanges keeper(L"Test", kFile);
        make(keeper, {L"a", L"1"});
        ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
        const VMK::WaitingChanges::Mark written = keeper.mark();
        make(keeper, {sameKey ? L"a" : L"c", L"7"});
        keeper.taken(written);
        keeper.refused(keeper.mark());
        EXPECT_FALSE(keeper.waiting());
        MapModel model(Entries{{L"a", L"9"}}); // changed by hand since the write
        keeper.replay(model);
        EXPECT_EQ(model.entries, (Entries{{L"a", L"9"}}));
        EXPECT_FALSE(disk().exists(kSide));
        EXPECT_EQ(madeByTheNextRun({{L"a", L"9"}}), (Entries{{L"a", L"9"}}));
    }
}

class WaitingChangesRetryTest : public WaitingChangesTest {
protected:
    WaitingChangesRetryTest() : store_(VMK::VMKThread::create()) { clock().setStepped(true); }
    ~WaitingChangesRetryTest() override
    {
        store_->stop(-1);
        delete store_;
    }

    // The keeper's writer that hands each write to the store's own thread.
    VMK::WaitingChanges::Writer writerOnTheStoresThread(std::function<void()> write)
    {
        return {[this] { return &dispatcher; },
                [this](std::shared_ptr<VMK::IVMKJob> job) {
                    VMK::Delegate delegate(job);
                    store_->post(VMK::IVMKThread::kPostNormal, &delegate, nullptr);
                    return true;
                },
                std::move(write)};
    }
    bool onTheStoresThread() { return store_->isCurrentThread(); }

    TimerDispatcher dispatcher;

private:
    VMK::VMKThread* store_; // the store's own thread
};

TEST_F(WaitingChangesRetryTest, TheWriteIsTriedEveryThreeSecondsOnTheStoresThreadUntilItTakesTheChanges)
{
    VMK::WaitingChanges keeper(L"Test", kFile);
    std::mutex lock;
    std::vector<uint64_t> tries;
    std::atomic<bool> free{false};
    std::atomic<bool> elsewhere{false};
    keeper.setWriter(writerOnTheStoresThread([&] {
        elsewhere = elsewhere || !onTheStoresThread();
        {
            std::lock_guard guard(lock);
            tries.push_back(clock().nowMs());
        }
        if (free)
            keeper.taken(keeper.mark());
        else
            (void)keeper.keep(ERROR_SHARING_VIOLATION);
    }));
    const auto tried = [&] {
        std::lock_guard guard(lock);
        return tries.size();
    };

    make(keeper, {L"a", L"1"});
    const uint64_t keptAt = clock().nowMs();
    ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
    ASSERT_TRUE(test::waitUntil([&] { return tried() == 2; }));
    free = true;
    ASSERT_TRUE(test::waitUntil([&] { return tried() == 3; }));
    EXPECT_FALSE(disk().exists(kSide));
    Sleep(10000);
    EXPECT_EQ(tried(), 3u) << "nothing waits any more";
    EXPECT_EQ(dispatcher.started(), 1u) << "one timer while the changes wait";
    EXPECT_FALSE(elsewhere);
    std::lock_guard guard(lock);
    ASSERT_EQ(tries.size(), 3u);
    for (size_t n = 0; n < tries.size(); ++n)
        EXPECT_NEAR(static_cast<double>(tries[n] - keptAt), 3000.0 * static_cast<double>(n + 1), 5.0) << n;
}

TEST_F(WaitingChangesRetryTest, AtExitTheWriteIsMadeOnceWhenChangesWaitAndNeverRetriedAfter)
{
    for (const bool changeWaits : {false, true}) {
        SCOPED_TRACE(changeWaits ? "a change waits" : "nothing waits");
        VMK::WaitingChanges keeper(L"Test", kFile);
        std::atomic<int> writes{0};
        std::atomic<bool> elsewhere{false};
        const DWORD exitThread = GetCurrentThreadId();
        keeper.setWriter(writerOnTheStoresThread([&] {
            elsewhere = elsewhere || GetCurrentThreadId() != exitThread;
            ++writes;
            (void)keeper.keep(ERROR_SHARING_VIOLATION);
        }));
        make(keeper, {L"a", L"1"});
        if (changeWaits)
            ASSERT_EQ(keeper.keep(ERROR_SHARING_VIOLATION).outcome, VMK::SaveOutcome::Waiting);
        keeper.atExit();
        EXPECT_EQ(writes.load(), changeWaits ? 1 : 0);
        EXPECT_FALSE(elsewhere) << "the exit's write runs where the exit runs";
        Sleep(10000);
        EXPECT_EQ(writes.load(), changeWaits ? 1 : 0);
        EXPECT_EQ(disk().exists(kSide), changeWaits) << "what it could not write is kept for the next run";
    }
}

} // namespace
