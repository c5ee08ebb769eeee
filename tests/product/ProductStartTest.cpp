// The product's start: the empty product, the fixed creation order, dependencies that run on
// other threads, plug-ins made on first request, the WinEvent hooks and the product's names.
#include "ProductFixture.h"

#include <EmptyJob.h>

#include <sim/Desktop.h>

#include <algorithm>

namespace {

using test::FakePluginPlan;
using test::StartBy;

std::vector<DWORD> g_winEvents;

void CALLBACK recordWinEvent(HWINEVENTHOOK, DWORD event, HWND, LONG, LONG, DWORD, DWORD)
{
    g_winEvents.push_back(event);
}

// Handles what waits for the calling thread (the hooks' callbacks) without blocking.
void pumpOnce()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&message);
}

// Raises window events from another program: create, foreground, move/size, location, destroy.
void driveOtherProgram(sim::Desktop& desktop)
{
    const uint32_t process = desktop.startProcess(L"C:\\Program Files\\Editor\\editor.exe");
    sim::WindowDescription description;
    description.processId = process;
    description.className = L"EditorFrame";
    description.style = WS_OVERLAPPEDWINDOW;
    description.rect = sim::Rect{0, 0, 400, 300};
    description.visible = true;
    const uint32_t window = desktop.createWindow(description);
    desktop.setForeground(window);
    desktop.startMoveSize(window);
    desktop.moveWindow(window, sim::Rect{10, 10, 410, 310});
    desktop.endMoveSize(window);
    desktop.destroyWindow(window);
}

using ProductStartTest = test::ProductTest;

TEST_F(ProductStartTest, EmptyProductStartsHooksAndStopsCleanly)
{
    g_winEvents.clear();
    VMK::Product& empty = makeProduct({}, &recordWinEvent);
    EXPECT_EQ(empty.getState(), VMK::kProductConstructed);
    EXPECT_EQ(VMK::g_dispatcher, nullptr);

    ASSERT_TRUE(empty.start());
    EXPECT_EQ(empty.getState(), VMK::kProductRunning);
    EXPECT_EQ(VMK::g_dispatcher, static_cast<VMK::IExecute*>(&empty));
    for (int id : {0, 1, 2, 3, 4, 5, 8, 10, 13, 14, 38})
        EXPECT_EQ(empty.getPlugin(id), nullptr) << id;
    EXPECT_TRUE(test::waitUntil([] { return test::cookieLoads() == 1; }));

    // Every hook is in place and reports other programs' windows on the starting thread.
    driveOtherProgram(machine().component<sim::Desktop>());
    pumpOnce();
    for (DWORD event : {EVENT_OBJECT_CREATE, EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZESTART,
                        EVENT_OBJECT_LOCATIONCHANGE, EVENT_SYSTEM_MOVESIZEEND, EVENT_OBJECT_DESTROY})
        EXPECT_NE(std::find(g_winEvents.begin(), g_winEvents.end(), event), g_winEvents.end()) << event;

    empty.stop();
    EXPECT_EQ(empty.getState(), VMK::kProductStopped);
    EXPECT_EQ(test::cookieSaves(), 1); // ran on the worker before it stopped
    std::shared_ptr<VMK::IVMKJob> job = std::make_shared<VMK::EmptyJob>(0);
    EXPECT_FALSE(empty.runOnWorker(&job, nullptr, VMK::IVMKThread::kPostNormal));
    EXPECT_FALSE(empty.runOnUiThread(&job, nullptr, VMK::IVMKThread::kPostNormal));

    // The hooks are gone, and a second stop changes nothing.
    g_winEvents.clear();
    driveOtherProgram(machine().component<sim::Desktop>());
    pumpOnce();
    EXPECT_TRUE(g_winEvents.empty());
    empty.stop();
    EXPECT_EQ(empty.getState(), VMK::kProductStopped);
    product.reset();
    EXPECT_EQ(VMK::g_dispatcher, nullptr);
}

TEST_F(ProductStartTest, PluginsAreCreatedInTheFixedOrderAndRunInDependencyOrder)
{
    // The DDC/CI plug-in (2) finishes its start on its own thread only when the test lets it,
    // so that its dependants are all waiting for it by then.
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<FakePluginPlan> plans = test::systemPlugins();
    for (FakePluginPlan& plan : plans) {
        if (plan.id == 2)
            plan.beforeRunning = [release] { WaitForSingleObject(release, INFINITE); };
    }
    VMK::Product& system = makeProduct(plans);
    ASSERT_TRUE(system.start());

    // 3 comes with 14, the first to ask for it; 13 with 1; 5 with 0. 38 waits for a request.
    EXPECT_EQ(record.lines("init "),
              (std::vector<std::string>{"init 14", "init 3", "init 2", "init 1", "init 13", "init 0", "init 5",
                                        "init 4", "init 10", "init 8"}));
    auto running = [&](int id) { return system.getPlugin(id)->getState() == VMK::kPluginRunning; };
    for (int id : {1, 3, 4, 13})
        EXPECT_TRUE(running(id)) << id;
    for (int id : {0, 2, 5, 8})
        EXPECT_FALSE(running(id)) << id;

    SetEvent(release);
    ASSERT_TRUE(test::waitUntil([&] {
        return std::all_of(plans.begin(), plans.end(), [&](const FakePluginPlan& plan) {
            return plan.startBy == StartBy::Never || plan.startBy == StartBy::StaysAtZero || running(plan.id);
        });
    }));
    CloseHandle(release);
    for (const FakePluginPlan& plan : plans) {
        if (plan.startBy == StartBy::Never)
            continue;
        const int started = record.indexOf("running " + std::to_string(plan.id));
        for (int dependency : plan.dependencies) {
            const int dependencyStarted = std::max(record.indexOf("running " + std::to_string(dependency)),
                                                   record.indexOf("init " + std::to_string(dependency)));
            EXPECT_LT(dependencyStarted, started) << plan.id << " ran before " << dependency;
        }
    }

    // 2 reached state 1 on its own thread and its dependants heard of it there; 14 ran on the
    // product's worker.
    const DWORD mainThread = GetCurrentThreadId();
    const DWORD ddcThread = record.threadOf("running 2");
    EXPECT_NE(ddcThread, mainThread);
    EXPECT_NE(record.threadOf("running 14"), mainThread);
    EXPECT_NE(record.threadOf("running 14"), ddcThread);
    for (int dependant : {0, 5, 8, 10})
        EXPECT_EQ(record.threadOf("event " + std::to_string(dependant) + ": 2->1"), ddcThread) << dependant;
    EXPECT_EQ(record.threadOf("running 8"), ddcThread); // started by a direct call from that event
    EXPECT_EQ(system.getPlugin(10)->getState(), VMK::kPluginCreated);

    EXPECT_EQ(record.indexOf("init 38"), -1);
    VMK::IPlugin* utilities = system.getPlugin(38);
    ASSERT_NE(utilities, nullptr);
    EXPECT_EQ(utilities->getState(), VMK::kPluginStarting);
    EXPECT_EQ(system.getPlugin(38), utilities);
    EXPECT_EQ(record.count("init 38"), 1u);
    EXPECT_EQ(system.getPlugin(7), nullptr);
}

TEST_F(ProductStartTest, ConcurrentFirstRequestsCreateOnePlugin)
{
    VMK::Product& system = makeProduct({{38, {}, StartBy::StaysAtZero}});
    ASSERT_TRUE(system.start());
    constexpr int kThreads = 8;
    std::vector<VMK::IPlugin*> seen(kThreads, nullptr);
    std::vector<HANDLE> threads;
    struct Request {
        VMK::Product* product;
        VMK::IPlugin** result;
    };
    std::vector<Request> requests(kThreads);
    for (int i = 0; i < kThreads; ++i) {
        requests[i] = Request{&system, &seen[i]};
        threads.push_back(CreateThread(
            nullptr, 0,
            [](void* parameter) -> DWORD {
                auto* request = static_cast<Request*>(parameter);
                *request->result = request->product->getPlugin(38);
                return 0;
            },
            &requests[i], 0, nullptr));
    }
    for (HANDLE thread : threads) {
        EXPECT_TRUE(test::waitForObject(thread));
        CloseHandle(thread);
    }
    EXPECT_EQ(record.count("init 38"), 1u);
    for (VMK::IPlugin* plugin : seen) {
        EXPECT_NE(plugin, nullptr);
        EXPECT_EQ(plugin, seen[0]);
    }
}

TEST_F(ProductStartTest, NamesKeyAndFolders)
{
    VMK::Product& named = makeProduct();
    EXPECT_EQ(named.getServiceName(0), L"TAVOMonovueService");
    EXPECT_EQ(named.getServiceName(1), L"\\\\.\\pipe\\TAVOMonovue_REQ_GENERIC_Service");
    EXPECT_EQ(named.getServiceName(2), L"\\\\.\\pipe\\TAVOMonovue_DesktopPartition_Service");
    EXPECT_EQ(named.getServiceName(3), L"");
    EXPECT_EQ(named.getRegistryPath(), L"Software\\Vellmark\\TAVO Monovue");

    std::wstring program;
    named.getFolder(VMK::IStorage::kProgramFolder, program);
    EXPECT_FALSE(program.empty());
    EXPECT_NE(program.substr(program.size() - 5), L"\\Tavo");
    std::wstring user;
    named.getFolder(VMK::IStorage::kUserDataFolder, user);
    ASSERT_GT(user.size(), 5u);
    EXPECT_EQ(user.substr(user.size() - 5), L"\\Tavo");
    const DWORD attributes = GetFileAttributesW(user.c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    // Plain settings go under the product's key.
    ASSERT_TRUE(named.setDword(VMK::IStorage::kUserScope, L"probe", 7));
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Vellmark\\TAVO Monovue", 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

} // namespace
