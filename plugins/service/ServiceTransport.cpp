/*
 * Sends a record to the service and takes its answer. On the way out the frame is scrambled and
 * then protected; on the reply the two steps are undone in reverse order, protection first and
 * scrambling second. The caller's record is written only after the reply passes ServiceFrame's
 * check, so any earlier failure leaves it as it was.
 */
#include "ServiceTransport.h"

#include "PipeExchange.h"
#include "ServiceFrame.h"

#include <dpapi.h>

#include <cstring>

namespace VMK {
namespace {

using ProtectMemory = BOOL(WINAPI*)(LPVOID, DWORD, DWORD);

// The protection function of Crypt32.dll, resolved at each call as the library may be missing.
ProtectMemory protectionFunction(const char* name)
{
    // Null when either the library or the named export is missing; each caller treats null as
    // protection being unavailable.
    HMODULE crypt32 = LoadLibraryW(L"Crypt32.dll");
    return crypt32 ? reinterpret_cast<ProtectMemory>(reinterpret_cast<void*>(GetProcAddress(crypt32, name))) : nullptr;
}

} // namespace

bool ServiceTransport::transact(const std::wstring& pipe, const std::wstring& serviceName, ServiceRequest& request)
{
    auto sent = ServiceFrame::frame(request);
    ServiceFrame::scramble(sent.data(), ServiceFrame::kSentSize);
    // Without the protection the service still reads the frame.
    if (ProtectMemory protect = protectionFunction("CryptProtectMemory"))
        protect(sent.data(), ServiceFrame::kSentSize, CRYPTPROTECTMEMORY_CROSS_PROCESS);

    uint8_t reply[ServiceFrame::kReceiveSize] = {};
    const auto read =
        exchangeOnPipe(pipe, serviceName, sent.data(), ServiceFrame::kSentSize, reply, sizeof reply, kWaitMs);
    if (!read || *read < ServiceFrame::kSentSize)
        return false;
    ProtectMemory unprotect = protectionFunction("CryptUnprotectMemory");
    // Unlike the sending side, a missing unprotect function fails the whole transaction.
    if (!unprotect || !unprotect(reply, *read, CRYPTPROTECTMEMORY_CROSS_PROCESS))
        return false;
    ServiceFrame::scramble(reply, *read);
    if (!ServiceFrame::isValidReply(reply, *read))
        return false;
    // Any bytes of the reply beyond the first 512 are dropped.
    std::memcpy(request.bytes(), reply, ServiceRequest::kSize);
    return true;
}

} // namespace VMK
