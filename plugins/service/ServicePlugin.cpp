/*
 * Sends the companion service's request records with retries over three channels and checks the
 * result word of each reply. init builds the two session pipe names that the channel sends use
 * later. sendGeneric first sends the service a user control, then uses the product's unsuffixed
 * generic pipe name. The framing and the pipe exchange itself are done by ServiceTransport.
 * Whether the service is installed is asked of the service manager once and cached for the whole
 * process.
 */
#include "ServicePlugin.h"

#include "ServiceTransport.h"

#include <FrameworkTrace.h>
#include <IProduct.h>

#include <winsvc.h>

#include <atomic>

namespace VMK {
namespace {

// These are indices passed to the product's getServiceName, not values of their own.
constexpr int kServiceName = 0;
constexpr int kGenericPipe = 1;
constexpr int kPartitionPipe = 2;
constexpr int kChannelBPipe = 4;

constexpr int kChannelTries = 3;
constexpr int kGenericTries = 5;
constexpr DWORD kRetryPauseMs = 100;
// The user control code that readies the service for a generic request.
constexpr DWORD kGenericControlCode = 150;
// The longest session pipe name, in characters.
constexpr size_t kMaxPipeName = 300;

// Commands whose answer the service writes into the result field itself.
bool answersInResultField(int command)
{
    return command == 7 || command == 8 || command == 10;
}

// Whether the service is installed, asked once per process: 0 not yet known, 1 no, 2 yes.
std::atomic<int> g_serviceInstalled{0};

} // namespace

// The plugin is not running until init enters kPluginRunning.
ServicePlugin::ServicePlugin(IProduct* product) : PlugInBase(product, kServicePluginId) {}

ServicePlugin::~ServicePlugin() = default;

bool ServicePlugin::getName(std::wstring& name)
{
    name = L"ServicePlugin";
    return true;
}

void ServicePlugin::init()
{
    // Both names are empty until this runs, so no channel send should come before init.
    m_channelA = sessionPipe(kPartitionPipe);
    m_channelB = sessionPipe(kChannelBPipe);
    enterState(kPluginRunning);
}

std::wstring ServicePlugin::serviceName() const
{
    return product() ? product()->getServiceName(kServiceName) : std::wstring();
}

std::wstring ServicePlugin::sessionPipe(int nameIndex) const
{
    DWORD session = 0;
    // If the session id cannot be read, `session` stays 0 and the name ends in "_0".
    ProcessIdToSessionId(GetCurrentProcessId(), &session);
    const std::wstring base = product() ? product()->getServiceName(nameIndex) : std::wstring();
    std::wstring name = base + L"_" + std::to_wstring(session);
    // The cut is taken from the end, so an overlong base can lose its session suffix.
    if (name.size() > kMaxPipeName)
        name.resize(kMaxPipeName);
    return name;
}

bool ServicePlugin::transactWithRetries(const std::wstring& pipe, ServiceRequest& request, int tries)
{
    // With 3 tries, at most two 100 ms pauses are added, and none after the last failure.
    for (int attempt = 1; attempt <= tries; ++attempt) {
        // The service name is fetched again on each attempt.
        if (ServiceTransport::transact(pipe, serviceName(), request))
            return true;
        if (attempt < tries)
            Sleep(kRetryPauseMs);
    }
    return false;
}

bool ServicePlugin::sendOnChannelA(ServiceRequest& request)
{
    if (request.size() != static_cast<int32_t>(ServiceRequest::kSize))
        return false;
    // The reply is written back into the record, so the command is read before the transaction.
    const int command = request.command();
    if (!transactWithRetries(m_channelA, request, kChannelTries))
        return false;
    // The key state and the hit tests answer in the result field: any answer is a success.
    return answersInResultField(command) || request.resultWord() == 1;
}

bool ServicePlugin::sendOnChannelB(ServiceRequest& request)
{
    if (request.size() != static_cast<int32_t>(ServiceRequest::kSize))
        return false;
    return transactWithRetries(m_channelB, request, kChannelTries) && request.resultWord() == 1;
}

bool ServicePlugin::sendGeneric(ServiceRequest& request)
{
    if (request.size() != static_cast<int32_t>(ServiceRequest::kSize) || !product())
        return false;
    // Without a manager to open (a locked-down machine) the request still goes out.
    if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
        SC_HANDLE service = OpenServiceW(manager, serviceName().c_str(), SERVICE_USER_DEFINED_CONTROL);
        if (!service) {
            // If the manager opens but the service does not, the call fails with no pipe traffic.
            traceInfo(L"Failed to open services\n");
            CloseServiceHandle(manager);
            return false;
        }
        SERVICE_STATUS status{};
        // The control's result is ignored: the request goes out even when the service refused the
        // code.
        ControlService(service, kGenericControlCode, &status);
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
    }
    // The generic pipe name carries no session suffix and gets five tries instead of three.
    return transactWithRetries(product()->getServiceName(kGenericPipe), request, kGenericTries) &&
           request.resultWord() == 1;
}

bool ServicePlugin::isServiceInstalled()
{
    // The cache is an atomic, not a lock: two first callers can both ask the manager, and each
    // then stores its own answer.
    const int known = g_serviceInstalled.load();
    if (known != 0)
        return known == 2;
    bool installed = false;
    if (SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT)) {
        // This opens the service with the same access sendGeneric needs, so "installed" also means
        // it may be sent the control.
        if (SC_HANDLE service = OpenServiceW(manager, serviceName().c_str(), SERVICE_USER_DEFINED_CONTROL)) {
            installed = true;
            CloseServiceHandle(service);
        }
        CloseServiceHandle(manager);
    }
    // A failed manager open is cached as "not installed" for the life of the process.
    g_serviceInstalled.store(installed ? 2 : 1);
    return installed;
}

bool ServicePlugin::isHelperWindowPresent()
{
    HWND marker = FindWindowW(L"TWHelperWindowClass_Tavo", nullptr);
    // IsWindow is checked again on the handle FindWindowW returned.
    return marker && IsWindow(marker);
}

} // namespace VMK
