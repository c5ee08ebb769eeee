// The cookie file held by another program without sharing when the product starts: a page's
// change made meanwhile reaches the file within the retry interval of its release with nothing
// more asked, and one the file never took in its run is kept beside it and made on it at the
// next start.
#include "UiFixture.h"
#include "displays/StandInHiddenWindow.h"
#include "support/StandInApp.h"

#include <UiServices.h>
#include <cookies/Cookies.h>

#include <sim/DebugOutput.h>
#include <sim/Disk.h>

#include <algorithm>
#include <cstring>
#include <memory>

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

    void SetUp() override
    {
        productApp = &app_;
        start();
        product().getFolder(VMK::IStorage::kUserDataFolder, folder);
        stop();
        ASSERT_TRUE(disk().writeFile(file(), std::vector<uint8_t>(kPersons, kPersons + std::strlen(kPersons))));
    }
    void TearDown() override { release(); }

    // The product, its timers run by the stand-in of the hidden window, its cookie load done.
    void start()
    {
        VMK::Cookies().set(L"*", L""); // a new process starts with an empty store
        startProduct(DdcKind::None);
        hidden_.setProduct(&product());
        drainWorker();
    }
    void stop()
    {
        hidden_.setProduct(nullptr);
        stopProduct();
    }
    // A page's change, saved as the presenter saves it.
    void change(const wchar_t* name, const wchar_t* value)
    {
        ASSERT_TRUE(VMK::Cookies().set(name, value));
        EXPECT_FALSE(VMK::SaveGlobalCookies());
    }

    sim::Disk& disk() { return machine().component<sim::Disk>(); }
    std::wstring file() const { return folder + L"\\global_cookies.xml"; }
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
    test::StandInHiddenWindow hidden_;
    test::StandInApp app_{hidden_.window()};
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

} // namespace
