// The display cache in named shared memory: its creation by the display system, what a second
// process sees of it, and its lock.
#include "support/MachineTest.h"
#include "support/SecondProcess.h"
#include "support/WaitUntil.h"

#include <Caching.h>
#include <Capstring.h>
#include <SdkApplication.h>
#include <SdkLog.h>
#include <VMKDisplaySystem.h>

#include <windows.h>

#include <cstring>
#include <string>
#include <thread>

namespace {

using test::SecondProcess;

constexpr DWORD kSectionSize = 963452;

bool allZero(const void* bytes, size_t size)
{
    const auto* byte = static_cast<const unsigned char*>(bytes);
    for (size_t i = 0; i < size; ++i)
        if (byte[i] != 0)
            return false;
    return true;
}

CVMKDisplaySystem* initialisedSystem(const char* name = "SDK")
{
    auto* system = new CVMKDisplaySystem;
    g_displaySystem = system;
    EXPECT_EQ(system->Initialize(name), 1);
    return system;
}

class DisplayCacheTest : public test::MachineTest {};

TEST_F(DisplayCacheTest, InitialisingCreatesTheZeroedSectionAndTheServices)
{
    CVMKDisplaySystem* system = initialisedSystem();
    ASSERT_NE(g_pCaching, nullptr);
    EXPECT_EQ(g_pCaching->SectionName(), "SDK_TestEnumerator_Caching");
    EXPECT_TRUE(g_pCaching->CreatedSection());
    EXPECT_NE(g_pProtocolLog, nullptr);
    EXPECT_NE(g_pCallLog, nullptr);
    EXPECT_NE(g_pCapstring, nullptr);
    EXPECT_STREQ(SdkApplication::ApplicationKey(), "Software\\Vellmark\\SDK\\SDK");

    // Anyone can open it by name; it has the section's size and nothing in it yet.
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, "SDK_TestEnumerator_Caching");
    ASSERT_NE(mapping, nullptr);
    const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSectionSize);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(allZero(view, kSectionSize));
    // The section is exactly that long: a view one byte longer reaches past its end.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, kSectionSize + 1), nullptr);
    UnmapViewOfFile(view);
    CloseHandle(mapping);

    const HANDLE readerMutex = g_pCapstring->MutexHandle();
    SetLastError(ERROR_SUCCESS);
    system->Release();
    // Every handle of the services was closed once: no close failed on the way.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(g_pCaching, nullptr);
    EXPECT_EQ(g_pCapstring, nullptr);
    EXPECT_EQ(g_pProtocolLog, nullptr);
    EXPECT_FALSE(CloseHandle(readerMutex));
    EXPECT_EQ(OpenFileMappingA(FILE_MAP_READ, FALSE, "SDK_TestEnumerator_Caching"), nullptr);
}

TEST_F(DisplayCacheTest, ASecondProcessSeesTheRecordsAndItsInitialisationWipesNothing)
{
    if (SecondProcess::role() == "peer") {
        SecondProcess::joinMachine();
        CVMKDisplaySystem* system = initialisedSystem();
        EXPECT_FALSE(g_pCaching->CreatedSection());
        sDisplayCacheSection* section = g_pCaching->Section();
        ASSERT_NE(section, nullptr);
        SecondProcess::report(std::string(section->records[2].monitorDeviceName,
                                          strnlen(section->records[2].monitorDeviceName, 100)));
        SecondProcess::report(std::to_string(g_pCaching->GetDisplayCount()));
        // What the peer writes reaches the first process.
        g_pCaching->SetDisplayCount(2);
        section->records[1].ddcUsable = 1;
        system->Release();
        return;
    }
    CVMKDisplaySystem* system = initialisedSystem();
    sDisplayCacheSection* section = g_pCaching->Section();
    ASSERT_NE(section, nullptr);
    std::strcpy(section->records[2].monitorDeviceName, "\\\\.\\DISPLAY3\\Monitor0");
    g_pCaching->SetDisplayCount(3);

    const SecondProcess::Outcome peer = SecondProcess::run("peer");
    EXPECT_EQ(peer.exitCode, 0);
    EXPECT_EQ(peer.report, "\\\\.\\DISPLAY3\\Monitor0\n3\n");
    EXPECT_STREQ(section->records[2].monitorDeviceName, "\\\\.\\DISPLAY3\\Monitor0");
    EXPECT_EQ(g_pCaching->GetDisplayCount(), 2);
    EXPECT_EQ(section->records[1].ddcUsable, 1);
    system->Release();
}

TEST_F(DisplayCacheTest, ClearingKeepsTheTrailerAndCountsAreBounded)
{
    CVMKDisplaySystem* system = initialisedSystem();
    sDisplayCacheSection* section = g_pCaching->Section();
    ASSERT_NE(section, nullptr);
    section->records[8].edid[0] = 0xFF;
    section->displayCount = 5;
    section->adapterCount = 2;
    section->cacheValid = 1;
    EXPECT_TRUE(g_pCaching->ClearCache());
    EXPECT_TRUE(allZero(section->records, sizeof section->records));
    EXPECT_EQ(section->displayCount, 0);
    EXPECT_EQ(section->adapterCount, 2);
    EXPECT_EQ(section->cacheValid, 1);

    // A count another process wrote is bounded by the records there are.
    section->displayCount = 1000;
    EXPECT_EQ(g_pCaching->GetDisplayCount(), 9);
    section->displayCount = -4;
    EXPECT_EQ(g_pCaching->GetDisplayCount(), 0);
    system->Release();
}

TEST_F(DisplayCacheTest, ClearingWaitsForWhoeverHoldsTheNamedLock)
{
    CVMKDisplaySystem* system = initialisedSystem();
    sDisplayCacheSection* section = g_pCaching->Section();
    ASSERT_NE(section, nullptr);
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    // A writer that reaches the cache through its lock's name, as a peer does.
    std::thread writer([&] {
        HANDLE lock = OpenMutexW(SYNCHRONIZE, FALSE, L"SDK_TestEnumerator_Caching_locker");
        ASSERT_NE(lock, nullptr);
        ASSERT_EQ(WaitForSingleObject(lock, INFINITE), WAIT_OBJECT_0);
        SetEvent(held);
        Sleep(200);
        section->records[0].edid[0] = 7;
        ReleaseMutex(lock);
        CloseHandle(lock);
    });
    // However late a busy host starts the writer.
    ASSERT_TRUE(test::waitForObject(held));
    // The clearing waits for the writer, so it wipes the writer's record rather than the
    // writer finishing on a half-cleared section.
    EXPECT_TRUE(g_pCaching->ClearCache());
    writer.join();
    EXPECT_EQ(section->records[0].edid[0], 0);
    CloseHandle(held);
    system->Release();
}

TEST_F(DisplayCacheTest, ThePeersLockHoldsOffAnotherProcess)
{
    if (SecondProcess::role() == "peer") {
        SecondProcess::joinMachine();
        // The lock by its name, as every process's cache object takes it (the object's own
        // creation would wait for it).
        CWaitableObject lock("SDK_TestEnumerator_Caching_locker");
        const DWORD waited = lock.LockTimeout(100);
        SecondProcess::report(waited == WAIT_OBJECT_0 ? "locked" : waited == WAIT_TIMEOUT ? "busy" : "failed");
        if (waited == WAIT_OBJECT_0)
            lock.Unlock();
        return;
    }
    CVMKDisplaySystem* system = initialisedSystem();
    ASSERT_EQ(g_pCaching->Lock(), WAIT_OBJECT_0);
    EXPECT_EQ(SecondProcess::run("peer").report, "busy\n");
    g_pCaching->Unlock();
    EXPECT_EQ(SecondProcess::run("peer").report, "locked\n");
    system->Release();
}

} // namespace
