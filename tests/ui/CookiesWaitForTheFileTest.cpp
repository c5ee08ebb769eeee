// The cookie file held by another program without sharing when the product starts: a page's
// change made meanwhile reaches the file within the retry interval of its release with nothing
// more asked, and one the file never took in its run is kept beside it and made on it at the
// next start, however that run ended.
#include "UiFixture.h"
#include "displays/StandInHiddenWindow.h"
#include "support/CallJob.h"
#include "support/SecondProcess.h"
#include "support/StandInApp.h"
#include "support/XmlText.h"

#include <UiServices.h>
#include <cookies/Cookies.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr const char* kPersons = "<?xml version=\"1.0\"?>\n<cookie key=\"theme\" value=\"dark\" />\n";

class CookiesWaitForTheFileTest : public test::UiTest {
protected:
    CookiesWaitForTheFileTest()
    {
        clock().setStepped(true);
        // The program's log, where each try of a held file shows.
        SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log");
    }
    // The product goes before the hidden window it asks for.
    ~CookiesWaitForTheFileTest() override
    {
        if (running_)
            stop();
    }

    void SetUp() override
    {
        // A process that plays a run on the test's machine sets up nothing on its own.
        if (!test::SecondProcess::role().empty())
            return;
        boot();
        start();
        product().getFolder(VMK::IStorage::kUserDataFolder, folder);
        stop();
        putPersonsFile();
    }
    void TearDown() override { release(); }

    // The hidden window whose thread runs the product's timers, on the current machine.
    void boot()
    {
        hidden_ = std::make_unique<test::StandInHiddenWindow>();
        app_ = std::make_unique<test::StandInApp>(hidden_->window());
        productApp = app_.get();
    }
    // The product, its timers run by the stand-in of the hidden window, its cookie load done.
    void start()
    {
        VMK::Cookies().set(L"*", L""); // a new process starts with an empty store
        startProduct(DdcKind::None);
        hidden_->setProduct(&product());
        running_ = true;
        drainWorker();
    }
    void stop()
    {
        hidden_->setProduct(nullptr);
        stopProduct();
        running_ = false;
    }
    void putPersonsFile()
    {
        ASSERT_TRUE(disk().writeFile(file(), std::vector<uint8_t>(kPersons, kPersons + std::strlen(kPersons))));
    }
    // A page's change, saved as the presenter saves it.
    void change(const wchar_t* name, const wchar_t* value)
    {
        ASSERT_TRUE(VMK::Cookies().set(name, value));
        EXPECT_FALSE(VMK::SaveGlobalCookies());
    }

    sim::Disk& disk() { return machine().component<sim::Disk>(); }
    std::wstring file() const { return folder + L"\\global_cookies.xml"; }
    std::wstring sideFile() const { return file() + L".pending"; }
    std::string text(const std::wstring& path)
    {
        const auto bytes = disk().readFile(path);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
    }
    bool holdsBoth() { return text(file()).find("key=\"tab\" value=\"3\"") != std::string::npos &&
                              text(file()).find("key=\"theme\" value=\"dark\"") != std::string::npos; }
    std::wstring cookie(const wchar_t* name)
    {
        std::wstring value;
        VMK::Cookies().get(name, value);
        return value;
    }

    void hold() { held = CreateFileW(file().c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr); }
    void release()
    {
        if (held != INVALID_HANDLE_VALUE)
            CloseHandle(held);
        held = INVALID_HANDLE_VALUE;
    }

    std::wstring folder;
    HANDLE held = INVALID_HANDLE_VALUE;

private:
    std::unique_ptr<test::StandInHiddenWindow> hidden_;
    std::unique_ptr<test::StandInApp> app_;
    bool running_ = false;
};

TEST_F(CookiesWaitForTheFileTest, HeldAtStartAndReleasedLaterTheChangeReachesTheFileWithinThreeSeconds)
{
    hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    start();
    change(L"tab", L"3");
    EXPECT_TRUE(disk().exists(file() + L".pending"));
    // Let go just after a try found the file still held: the next try, one interval later, writes.
    const auto tries = [&] {
        const auto lines = machine().debugOutput().lines();
        return std::count_if(lines.begin(), lines.end(), [&](const std::wstring& line) {
            return line.find(file() + L" still cannot be read") != std::wstring::npos;
        });
    };
    const auto triedBefore = tries();
    ASSERT_TRUE(test::waitUntil([&] { return tries() > triedBefore; }, 10000));
    EXPECT_EQ(text(file()), kPersons) << "held: nothing is written";
    release();
    const uint64_t releasedAt = clock().nowMs();
    ASSERT_TRUE(test::waitUntil([&] { return holdsBoth() && !disk().exists(file() + L".pending"); }, 10000));
    // Three seconds, give or take one look of 5 ms at each end.
    EXPECT_NEAR(static_cast<double>(clock().nowMs() - releasedAt), 3000.0, 5.0);
    EXPECT_EQ(cookie(L"theme"), L"dark") << "the store has what the file held";

    stop();
    start();
    EXPECT_EQ(cookie(L"tab"), L"3");
    EXPECT_EQ(cookie(L"theme"), L"dark");
}

TEST_F(CookiesWaitForTheFileTest, HeldForTheWholeRunTheChangeIsMadeAtTheNextStart)
{
    hold();
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    start();
    change(L"tab", L"3");
    change(L"gone", L"1");
    change(L"gone", L""); // a name set and removed again leaves nothing in the file
    stop();
    EXPECT_EQ(text(file()), kPersons);
    ASSERT_TRUE(disk().exists(file() + L".pending"));

    release();
    start();
    EXPECT_TRUE(holdsBoth()) << text(file());
    EXPECT_EQ(text(file()).find("gone"), std::string::npos);
    EXPECT_FALSE(disk().exists(file() + L".pending"));
    EXPECT_EQ(cookie(L"tab"), L"3");
    EXPECT_EQ(cookie(L"theme"), L"dark");
}

// A disk that is full takes nothing; once it has room, the retry writes the whole store.
TEST_F(CookiesWaitForTheFileTest, AFullDiskKeepsTheChangeWaitingUntilItHasRoom)
{
    start();
    disk().failWritesAfter(0);
    change(L"tab", L"3");
    EXPECT_EQ(text(file()), kPersons);
    disk().failWritesAfter(std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return holdsBoth() && !disk().exists(file() + L".pending"); }, 10000));
}

// What the person does on the page while the file is held, and what the file then holds: each
// cookie once, the removed ones gone.
struct PersonsChanges {
    const char* what;
    std::vector<std::pair<std::wstring, std::wstring>> changes; // setCookie, in order
    std::multimap<std::string, std::string> expected;           // the file's cookies afterwards
};
const PersonsChanges kPersonsChanges[] = {
    {"set, changed and removed",
     {{L"tab", L"3"}, {L"theme", L"light"}, {L"lang", L"de"}, {L"lang", L""}, {L"theme", L""}},
     {{"tab", "3"}}},
    {"emptied, then set", {{L"tab", L"1"}, {L"*", L""}, {L"lang", L"en"}, {L"tab", L"3"}}, {{"lang", "en"}, {"tab", "3"}}},
};

class CookiesWaitingChangesTest : public CookiesWaitForTheFileTest {
protected:
    // The page's changes, each saved as the presenter saves it, on the product's worker: the file
    // takes none of them, its side file keeps them all.
    void makeChanges(const PersonsChanges& c)
    {
        for (const auto& [name, value] : c.changes) {
            VMK::Cookies().set(name, value);
            std::shared_ptr<VMK::IVMKJob> save = std::make_shared<test::CallJob>([] {
                EXPECT_FALSE(VMK::SaveGlobalCookies());
            });
            ASSERT_TRUE(product().runOnWorker(&save, nullptr, VMK::IVMKThread::kPostNormal));
            drainWorker();
        }
        EXPECT_EQ(text(file()), kPersons);
        EXPECT_TRUE(disk().exists(sideFile()));
    }
    std::multimap<std::string, std::string> fileCookies()
    {
        std::multimap<std::string, std::string> found;
        const pugi::xml_document document = test::parsedXml(text(file()));
        for (const pugi::xml_node& node : document.children("cookie"))
            found.emplace(node.attribute("key").value(), node.attribute("value").value());
        return found;
    }
    // The file holds exactly the person's changes made on what it held; its side file is done,
    // and a new run's store reads it so.
    void expectTheChangesOnce(const PersonsChanges& c)
    {
        EXPECT_EQ(fileCookies(), c.expected) << text(file());
        EXPECT_FALSE(disk().exists(sideFile()));
        stop();
        start();
        for (const char* name : {"tab", "lang", "theme"}) {
            const auto found = c.expected.find(name);
            const std::wstring wide(name, name + std::strlen(name));
            EXPECT_EQ(cookie(wide.c_str()),
                      found == c.expected.end() ? std::wstring() : std::wstring(found->second.begin(), found->second.end()))
                << name;
        }
        stop();
    }
    // Each case from the person's file as it was, no side file, no product running.
    template <class Run>
    void forEachCase(Run run)
    {
        for (size_t index = 0; index < std::size(kPersonsChanges); ++index) {
            SCOPED_TRACE(kPersonsChanges[index].what);
            DeleteFileW(sideFile().c_str());
            putPersonsFile();
            run(index, kPersonsChanges[index]);
            release();
        }
    }
};

TEST_F(CookiesWaitingChangesTest, FreedDuringTheRunTheFileTakesThemFromTheRetry)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        hold();
        start();
        makeChanges(c);
        release();
        EXPECT_TRUE(test::waitUntil([&] { return fileCookies() == c.expected && !disk().exists(sideFile()); }, 10000));
        expectTheChangesOnce(c);
    });
}

TEST_F(CookiesWaitingChangesTest, StillHeldAtTheExitTheNextStartMakesThem)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        hold();
        start();
        makeChanges(c);
        stop();
        EXPECT_EQ(text(file()), kPersons);
        release();
        start();
        expectTheChangesOnce(c);
    });
}

TEST_F(CookiesWaitingChangesTest, KilledWhileHeldTheNextStartMakesThem)
{
    if (test::SecondProcess::role() == "killed") {
        // A run of its own on the test's machine, ended by SIGKILL (a crash, a forced log-off)
        // with the file still held: no exit save, no destructor.
        const std::vector<std::string> given = test::SecondProcess::arguments();
        test::SecondProcess::joinMachine();
        boot();
        folder = std::wstring(given.at(1).begin(), given.at(1).end());
        hold();
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        start();
        makeChanges(kPersonsChanges[std::stoul(given.at(0))]);
        if (!HasFailure())
            test::SecondProcess::report("kept");
        raise(SIGKILL);
    }
    forEachCase([&](size_t index, const PersonsChanges& c) {
        const auto outcome =
            test::SecondProcess::run("killed", {std::to_string(index), std::string(folder.begin(), folder.end())});
        ASSERT_EQ(outcome.report, "kept\n");
        EXPECT_EQ(outcome.exitCode, -1) << "ended by its signal, not by an exit";
        EXPECT_EQ(text(file()), kPersons);
        start();
        expectTheChangesOnce(c);
    });
}

TEST_F(CookiesWaitingChangesTest, ARunBetweenThatReadsNothingLeavesThemForTheNext)
{
    forEachCase([&](size_t, const PersonsChanges& c) {
        hold();
        start();
        makeChanges(c);
        stop();
        // Still held all through the next run, which changes nothing.
        start();
        stop();
        EXPECT_EQ(text(file()), kPersons);
        EXPECT_TRUE(disk().exists(sideFile()));
        release();
        start();
        expectTheChangesOnce(c);
    });
}

// The side file as the previous version kept the changes: made on the file at the first start,
// and gone once the file holds them.
TEST_F(CookiesWaitingChangesTest, TheEarlierVersionsSideFileIsTakenOnce)
{
    const struct {
        const char* what;
        std::string side;
        std::multimap<std::string, std::string> expected;
    } cases[] = {
        {"set and removed",
         "<pendingCookies><cookie key=\"tab\" value=\"3\"/><erased key=\"theme\"/></pendingCookies>", {{"tab", "3"}}},
        {"emptied before", "<pendingCookies cleared=\"1\"><cookie key=\"lang\" value=\"en\"/></pendingCookies>",
         {{"lang", "en"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        putPersonsFile();
        ASSERT_TRUE(disk().writeFile(sideFile(), std::vector<uint8_t>(c.side.begin(), c.side.end())));
        start();
        expectTheChangesOnce({c.what, {}, c.expected});
    }
}

} // namespace
