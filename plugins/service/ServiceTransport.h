#pragma once
// One transaction with the companion service: the record framed, scrambled and protected for
// the machine's processes (CryptProtectMemory from Crypt32.dll, sent unprotected when that is
// not to be had), exchanged over the pipe, and the reply unprotected, descrambled and checked.
// A valid reply's first 512 bytes replace the caller's record.
#include "ServiceRequest.h"

#include <string>

namespace VMK {

class ServiceTransport {
public:
    // How long a transaction waits for a pipe instance, and then for the reply.
    static constexpr DWORD kWaitMs = 15000;

    // False, the record unchanged, for every failure: no instance, a server that is not the
    // service `serviceName`, no reply in time, a reply shorter than a frame or longer than 544
    // bytes, one that cannot be unprotected, a wrong sum.
    static bool transact(const std::wstring& pipe, const std::wstring& serviceName, ServiceRequest& request);
};

} // namespace VMK
