#pragma once
// The host end of DDC/CI to one monitor, as dxva2 speaks it: frames each request onto the
// monitor's I2C bus, waits the time the monitor needs on the machine clock, reads and checks
// the reply. Every operation returns ERROR_SUCCESS or the error Windows reports for it.
#include <lowlevelmonitorconfigurationapi.h>

#include <sim/I2cBus.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace win32::dxva2 {

class DdcCiLink {
public:
    explicit DdcCiLink(sim::I2cBus& bus) : bus_(bus) {}

    LONG getVcp(BYTE code, MC_VCP_CODE_TYPE& type, DWORD& current, DWORD& maximum);
    LONG setVcp(BYTE code, WORD value);
    LONG saveSettings();
    // The whole capabilities string, read segment by segment.
    LONG readCapabilities(std::string& text);

private:
    // Writes one request; ERROR_SUCCESS when the monitor took it.
    LONG send(const std::vector<uint8_t>& payload);
    // A request, the wait, and the reply's payload (opcode and data), checked for framing; the
    // null message gives an empty payload.
    LONG exchangeOnce(const std::vector<uint8_t>& payload, DWORD waitMs, size_t maxReplyPayload,
                      std::vector<uint8_t>& reply);
    // The exchange, repeated whole while the reply fails or `accept` refuses it (a monitor
    // hands a reply over once, so reading again never mends a lost one); each repetition
    // pauses and waits a step longer, for a monitor slower than the standard. A request the
    // monitor does not take ends it.
    LONG exchange(const std::vector<uint8_t>& payload, DWORD waitMs, size_t maxReplyPayload,
                  std::vector<uint8_t>& reply, const std::function<LONG(const std::vector<uint8_t>&)>& accept);

    sim::I2cBus& bus_;
};

} // namespace win32::dxva2
