// The companion service's replies as the program reads them: any bytes as the frame the service
// answers with (scrambled and protected by the service as it does its own), read by the
// program's transaction on the generic pipe. A reply taken gives the record its first 512 bytes;
// one refused leaves the record as it was.
#include "FuzzMachine.h"

#include <ServiceRequest.h>
#include <ServiceTransport.h>

#include <sim/CompanionService.h>
#include <sim/Services.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr wchar_t kGenericPipe[] = L"\\\\.\\pipe\\TAVOMonovue_REQ_GENERIC_Service";
// The service whose process alone is trusted to answer on that pipe.
constexpr wchar_t kServiceName[] = L"TAVOMonovueService";

sim::CompanionService& service()
{
    static sim::CompanionService& running = []() -> sim::CompanionService& {
        std::string description = sim::defaultMachineDescription();
        description.insert(description.rfind("</machine>"), R"(<services>
  <service name="TAVOMonovueService" running="true"><companion-service marker-window="false"/></service>
</services>)");
        sim::Machine& machine = fuzz::machine(description);
        return dynamic_cast<sim::CompanionService&>(*machine.component<sim::Services>().program(kServiceName));
    }();
    return running;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    service().setGivenReply(std::vector<uint8_t>(data, data + size));
    VMK::ServiceRequest request(7);
    request.setInt(12, 0x1234);
    const VMK::ServiceRequest before = request;
    if (!VMK::ServiceTransport::transact(kGenericPipe, kServiceName, request)) {
        if (std::memcmp(request.bytes(), before.bytes(), VMK::ServiceRequest::kSize) != 0)
            std::abort();
        return 0;
    }
    if (size < VMK::ServiceRequest::kSize || std::memcmp(request.bytes(), data, VMK::ServiceRequest::kSize) != 0)
        std::abort();
    return 0;
}
