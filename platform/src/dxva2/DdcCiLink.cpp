#include "dxva2/DdcCiLink.h"

namespace win32::dxva2 {
namespace {

constexpr uint8_t kDdcCiAddress = 0x37;    // 0x6E / 0x6F on the wire
constexpr uint8_t kDestination = 0x6E;     // seeds the checksum of what the host writes
constexpr uint8_t kHostSource = 0x51;
constexpr uint8_t kReplySource = 0x6E;
constexpr uint8_t kReplySeed = 0x50;       // seeds the checksum of what the monitor answers
constexpr uint8_t kLengthFlag = 0x80;

constexpr uint8_t kGetVcp = 0x01;
constexpr uint8_t kGetVcpReply = 0x02;
constexpr uint8_t kSetVcp = 0x03;
constexpr uint8_t kSaveSettings = 0x0C;
constexpr uint8_t kCapabilitiesRequest = 0xF3;
constexpr uint8_t kCapabilitiesReply = 0xE3;

// The monitor's minimum delays: before the reply of a Get VCP, after a Set VCP, after a save,
// before the reply of a capabilities request.
constexpr DWORD kGetVcpDelayMs = 40;
constexpr DWORD kSetVcpDelayMs = 50;
constexpr DWORD kSaveDelayMs = 200;
constexpr DWORD kCapabilitiesDelayMs = 50;

constexpr size_t kSegmentBytes = 32;
// Real capabilities strings are well below this; a monitor that never ends its string is
// given up on here rather than read for minutes.
constexpr size_t kMaxCapabilities = 8192;

// Tries of one exchange, and the step by which each further try pauses and waits longer.
constexpr int kExchangeTries = 5;
constexpr DWORD kRetryStepMs = 20;

} // namespace

LONG DdcCiLink::send(const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> frame;
    frame.reserve(payload.size() + 3);
    frame.push_back(kHostSource);
    frame.push_back(static_cast<uint8_t>(kLengthFlag | payload.size()));
    frame.insert(frame.end(), payload.begin(), payload.end());
    uint8_t check = kDestination;
    for (uint8_t byte : frame)
        check ^= byte;
    frame.push_back(check);
    return bus_.write(kDdcCiAddress, frame) ? ERROR_SUCCESS : ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA;
}

LONG DdcCiLink::exchange(const std::vector<uint8_t>& payload, DWORD waitMs, size_t maxReplyPayload,
                         std::vector<uint8_t>& reply, const std::function<LONG(const std::vector<uint8_t>&)>& accept)
{
    LONG error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < kExchangeTries; ++attempt) {
        if (attempt > 0)
            Sleep(attempt * kRetryStepMs);
        const LONG answered = error;
        error = exchangeOnce(payload, waitMs + attempt * kRetryStepMs, maxReplyPayload, reply);
        // A monitor that answered the request before and does not take it again is still busy
        // with it: what it answered is the outcome.
        if (attempt > 0 && error == ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA)
            return answered;
        if (error == ERROR_SUCCESS)
            error = accept(reply);
        // A monitor that did not take the request is not there (or busy), and its own answer
        // that it lacks the code does not change by asking again.
        if (error == ERROR_SUCCESS || error == ERROR_GRAPHICS_DDCCI_VCP_NOT_SUPPORTED ||
            error == ERROR_GRAPHICS_I2C_ERROR_TRANSMITTING_DATA)
            return error;
    }
    return error;
}

LONG DdcCiLink::exchangeOnce(const std::vector<uint8_t>& payload, DWORD waitMs, size_t maxReplyPayload,
                             std::vector<uint8_t>& reply)
{
    if (const LONG error = send(payload))
        return error;
    Sleep(waitMs);
    const auto bytes = bus_.read(kDdcCiAddress, maxReplyPayload + 3);
    if (!bytes)
        return ERROR_GRAPHICS_I2C_ERROR_RECEIVING_DATA;
    if (bytes->size() < 3)
        return ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH;
    if ((*bytes)[0] != kReplySource)
        return ERROR_GRAPHICS_DDCCI_INVALID_DATA;
    if (!((*bytes)[1] & kLengthFlag))
        return ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH;
    const size_t length = (*bytes)[1] & ~kLengthFlag;
    if (length > maxReplyPayload || length + 3 > bytes->size())
        return ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH;
    uint8_t check = kReplySeed;
    for (size_t i = 0; i < length + 2; ++i)
        check ^= (*bytes)[i];
    if (check != (*bytes)[length + 2])
        return ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_CHECKSUM;
    reply.assign(bytes->begin() + 2, bytes->begin() + 2 + static_cast<ptrdiff_t>(length));
    return ERROR_SUCCESS;
}

LONG DdcCiLink::getVcp(BYTE code, MC_VCP_CODE_TYPE& type, DWORD& current, DWORD& maximum)
{
    std::vector<uint8_t> reply;
    const LONG error = exchange({kGetVcp, code}, kGetVcpDelayMs, 8, reply, [code](const std::vector<uint8_t>& got) {
        // A null message is a reply without the one asked for.
        if (got.empty())
            return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH);
        if (got[0] != kGetVcpReply)
            return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_COMMAND);
        if (got.size() != 8)
            return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH);
        if (got[2] != code)
            return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_DATA);
        if (got[1] == 0x01)
            return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_VCP_NOT_SUPPORTED);
        if (got[1] != 0x00 || got[3] > 0x01)
            return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_DATA);
        return static_cast<LONG>(ERROR_SUCCESS);
    });
    if (error)
        return error;
    const DWORD max = static_cast<DWORD>(reply[4] << 8 | reply[5]);
    const DWORD value = static_cast<DWORD>(reply[6] << 8 | reply[7]);
    if (value > max)
        return ERROR_GRAPHICS_DDCCI_CURRENT_CURRENT_VALUE_GREATER_THAN_MAXIMUM_VALUE;
    // On the wire 0 is "set parameter" and 1 "momentary"; Windows' enumeration has them the other way round.
    type = reply[3] == 0x01 ? MC_MOMENTARY : MC_SET_PARAMETER;
    current = value;
    maximum = max;
    return ERROR_SUCCESS;
}

LONG DdcCiLink::setVcp(BYTE code, WORD value)
{
    const LONG error = send({kSetVcp, code, static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)});
    // Whatever the outcome, the monitor is given its time before the next request.
    Sleep(kSetVcpDelayMs);
    return error;
}

LONG DdcCiLink::saveSettings()
{
    const LONG error = send({kSaveSettings});
    Sleep(kSaveDelayMs);
    return error;
}

LONG DdcCiLink::readCapabilities(std::string& text)
{
    std::string assembled;
    for (;;) {
        if (assembled.size() > kMaxCapabilities)
            return ERROR_GRAPHICS_MCA_INVALID_CAPABILITIES_STRING;
        const auto offset = static_cast<uint16_t>(assembled.size());
        std::vector<uint8_t> reply;
        const auto accept = [offset](const std::vector<uint8_t>& got) {
            // Some monitors end the string with the null message; before any text it is no answer.
            if (got.empty())
                return static_cast<LONG>(offset > 0 ? ERROR_SUCCESS : ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH);
            if (got[0] != kCapabilitiesReply)
                return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_COMMAND);
            if (got.size() < 3)
                return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_MESSAGE_LENGTH);
            if ((got[1] << 8 | got[2]) != offset)
                return static_cast<LONG>(ERROR_GRAPHICS_DDCCI_INVALID_DATA);
            return static_cast<LONG>(ERROR_SUCCESS);
        };
        if (const LONG error = exchange({kCapabilitiesRequest, static_cast<uint8_t>(offset >> 8),
                                         static_cast<uint8_t>(offset)},
                                        kCapabilitiesDelayMs, 3 + kSegmentBytes, reply, accept))
            return error;
        if (reply.size() <= 3)
            break; // the empty segment (or the null message) ends the string
        assembled.append(reply.begin() + 3, reply.end());
    }
    // Some monitors send the string's terminating zero with it.
    if (const size_t zero = assembled.find('\0'); zero != std::string::npos)
        assembled.resize(zero);
    text = std::move(assembled);
    return ERROR_SUCCESS;
}

} // namespace win32::dxva2
