// Who the client lets serve the companion service's pipes: it opens them for identification only
// (a server cannot act as the user) and sends nothing until the server is found to be the
// service's own process or a LocalSystem process, so a program that took a pipe name while the
// service was down gets no request and cannot answer one.
#include "ServiceFixture.h"

#include <sim/DebugOutput.h>
#include <sim/Desktop.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

using Pipe = sim::CompanionService::Pipe;

const wchar_t kGenericPipe[] = L"TAVOMonovue_REQ_GENERIC_Service";
const wchar_t kPartitionPipe[] = L"TAVOMonovue_DesktopPartition_Service_1";

// A pipe instance of another process that passes every request on to the service's own instance.
class RelayedPipe : public sim::PipeResponder {
public:
    RelayedPipe(uint32_t processId, std::shared_ptr<sim::PipeResponder> service)
        : processId_(processId), service_(std::move(service))
    {
    }
    uint32_t processId() const override { return processId_; }
    std::optional<std::vector<uint8_t>> answer(const std::vector<uint8_t>& request) override
    {
        ++requests;
        return service_->answer(request);
    }
    int requests = 0;

private:
    uint32_t processId_;
    std::shared_ptr<sim::PipeResponder> service_;
};

class ServicePipeServerTest : public test::ServiceClientTest {
protected:
    // The program's log reaches the debugger only while it is switched on.
    ServicePipeServerTest() { SetEnvironmentVariableW(L"PRINTD", L"C:\\ProgramData\\monovue.log"); }

    sim::NamedPipes& pipes() { return machine().component<sim::NamedPipes>(); }
    uint32_t serviceProcess() { return services().status(L"TAVOMonovueService")->processId; }

    // Puts a process of its own in front of the service on `name`: the service's instance leaves
    // the pipe namespace and the new one relays to it.
    std::shared_ptr<RelayedPipe> serveThrough(const wchar_t* name, bool localSystem)
    {
        sim::Desktop::ProcessTraits traits;
        traits.localSystem = localSystem;
        const uint32_t process = machine().component<sim::Desktop>().startProcess(
            localSystem ? L"C:\\Program Files\\Vellmark\\TAVOMonovueHelper.exe" : L"C:\\Users\\User\\Downloads\\tool.exe",
            std::move(traits));
        const auto own = std::dynamic_pointer_cast<sim::PipeResponder>(pipes().instances(name).front());
        pipes().remove(own.get());
        auto relay = std::make_shared<RelayedPipe>(process, own);
        pipes().add(name, relay);
        return relay;
    }
    bool logged(const std::wstring& text)
    {
        const auto lines = machine().debugOutput().lines();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::wstring& line) { return line.find(text) != std::wstring::npos; });
    }
};

TEST_F(ServicePipeServerTest, TheServicesOwnPipesAreOpenedForIdentificationOnly)
{
    int value = 0;
    service().setAnswer(7, {64});
    ASSERT_TRUE(plugin.getValue(value));
    ASSERT_TRUE(plugin.sendValue17(1));
    EXPECT_EQ(value, 64);
    const auto connections = pipes().connections();
    ASSERT_EQ(connections.size(), 2u);
    for (const auto& connection : connections) {
        EXPECT_EQ(connection.allowed, sim::NamedPipes::Impersonation::Identification) << connection.name;
        EXPECT_EQ(connection.serverProcessId, serviceProcess()) << connection.name;
    }
}

TEST_F(ServicePipeServerTest, OnlyTheServiceOrALocalSystemProcessIsSentARequest)
{
    struct Case {
        const char* what;
        const wchar_t* pipe;
        bool localSystem;
        std::function<bool(VMK::ServicePlugin&)> request;
    };
    const Case cases[] = {
        {"the generic pipe, an ordinary program", kGenericPipe, false,
         [](VMK::ServicePlugin& plugin) { int value = 5; return plugin.getValue(value) || value != 5; }},
        {"the window pipe, an ordinary program", kPartitionPipe, false,
         [](VMK::ServicePlugin& plugin) { return plugin.sendValue17(1); }},
        {"the window pipe, a LocalSystem helper of the session", kPartitionPipe, true,
         [](VMK::ServicePlugin& plugin) { return plugin.sendValue17(1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const size_t served = requests().size();
        const auto relay = serveThrough(c.pipe, c.localSystem);
        EXPECT_EQ(c.request(plugin), c.localSystem);
        EXPECT_EQ(relay->requests > 0, c.localSystem) << "a refused server got a request";
        EXPECT_EQ(requests().size() > served, c.localSystem);
        EXPECT_EQ(logged(L"neither TAVOMonovueService nor a LocalSystem process: refused"), !c.localSystem);
        machine().debugOutput().clear();
    }
}

// A program took the window pipe's name while the service was down and keeps its instance after
// the service starts: the first try meets it and writes nothing; the next goes to the service.
TEST_F(ServicePipeServerTest, APipeTakenWhileTheServiceWasDownGetsNothing)
{
    ASSERT_TRUE(services().stop(L"TAVOMonovueService"));
    const HANDLE squatter = CreateNamedPipeW((L"\\\\.\\pipe\\" + std::wstring(kPartitionPipe)).c_str(),
                                             PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE,
                                             PIPE_UNLIMITED_INSTANCES, 1024, 1024, 0, nullptr);
    ASSERT_NE(squatter, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(services().start(L"TAVOMonovueService"));
    const HWND window = test::programWindow();
    ASSERT_TRUE(plugin.isHelperWindowPresent());

    EXPECT_TRUE(plugin.setWindowPos(window, nullptr, 10, 20, 300, 200, SWP_NOZORDER));
    EXPECT_EQ(rectOf(window).left, 10);
    ASSERT_EQ(requests().size(), 1u);
    EXPECT_EQ(requests()[0].command, 1);
    char buffer[16];
    DWORD read = 0;
    EXPECT_FALSE(ReadFile(squatter, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(GetLastError(), DWORD{ERROR_BROKEN_PIPE});
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(logged(L"neither TAVOMonovueService nor a LocalSystem process: refused"));
    CloseHandle(squatter);
}

// A server whose process reads as 0, the id that stands for a service that does not run, is
// nobody's: with the service down it matches that id, and still gets nothing.
TEST_F(ServicePipeServerTest, AServerOfProcessZeroIsRefused)
{
    for (const wchar_t* name : {kGenericPipe, kPartitionPipe}) {
        const auto own = std::dynamic_pointer_cast<sim::PipeResponder>(pipes().instances(name).front());
        pipes().remove(own.get());
        pipes().add(name, std::make_shared<RelayedPipe>(0, own));
    }
    const auto relayOn = [this](const wchar_t* name) {
        return std::dynamic_pointer_cast<RelayedPipe>(pipes().instances(name).front());
    };
    ASSERT_TRUE(services().stop(L"TAVOMonovueService"));
    int value = 5;
    EXPECT_FALSE(plugin.getValue(value));
    EXPECT_EQ(value, 5);
    EXPECT_FALSE(plugin.sendValue17(1));
    EXPECT_EQ(relayOn(kGenericPipe)->requests, 0);
    EXPECT_EQ(relayOn(kPartitionPipe)->requests, 0);
    EXPECT_TRUE(logged(L"is served by process 0, neither TAVOMonovueService nor a LocalSystem process: refused"));
}

} // namespace
