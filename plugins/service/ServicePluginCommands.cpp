// The service's further commands and the facets: each fills its record and sends it on its
// channel; an answer is read from the reply only when the channel succeeded.
#include "ServicePlugin.h"

#include "PipeExchange.h"

#include <FrameworkTrace.h>
#include <IProduct.h>

#include <algorithm>
#include <cstring>

namespace VMK {
namespace {

// Byte offsets into the 512-byte record. The payload fields start at 12.
constexpr size_t kAt12 = 12, kAt16 = 16, kAt20 = 20, kAt24 = 24, kAt28 = 28, kAt32 = 32;

// The list request: 144 bytes, without frame or protection, on a pipe of its own.
constexpr size_t kListSize = 144;
// The list pipe uses command 4, with the size at 0, the command at 4 and the item count at 12.
constexpr int32_t kListCommand = 4;
constexpr size_t kMaxItems = 8;
constexpr int kListTries = 3;
// The list exchange waits up to 35 s for an instance and 35 s for a reply, longer than the framed
// channels.
constexpr DWORD kListWaitMs = 35000;
// An index passed to getServiceName; sessionPipe gives it the "_<session>" suffix.
constexpr int kListPipeName = 3;

// Values the service answers from the payload: an int32 from 16 on, as many as fit.
constexpr int kMaxListValues = static_cast<int>((ServiceRequest::kSize - 16) / 4);

// Writes little-endian whatever the host order: 0x01020304 becomes the bytes 04 03 02 01.
void putInt(uint8_t* bytes, size_t offset, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    for (size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<uint8_t>(bits >> (8 * i));
}

// The inverse of putInt, so the bytes 04 03 02 01 read back as 0x01020304.
int32_t intOf(const uint8_t* bytes, size_t offset)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(bytes[offset + i]) << (8 * i);
    return static_cast<int32_t>(bits);
}

// The rectangle takes 16 bytes, left, top, right, bottom: at 20 it covers bytes 20 to 35.
void putRect(ServiceRequest& request, size_t offset, const RECT& rect)
{
    request.setInt(offset, rect.left);
    request.setInt(offset + 4, rect.top);
    request.setInt(offset + 8, rect.right);
    request.setInt(offset + 12, rect.bottom);
}

} // namespace

bool ServicePlugin::sendTexts(int command, const wchar_t* first, const wchar_t* second, const wchar_t* third)
{
    // The three fields are 12 to 311, 312 to 411 and 412 to 511, which fill the record to its last
    // byte.
    ServiceRequest request(command);
    request.setNarrowText(12, 300, first);
    request.setNarrowText(312, 100, second);
    request.setNarrowText(412, 100, third);
    return sendGeneric(request);
}

bool ServicePlugin::sendTexts3(const wchar_t* first, const wchar_t* second, const wchar_t* third)
{
    return sendTexts(3, first, second, third);
}

bool ServicePlugin::sendTextCommand(const wchar_t* text)
{
    ServiceRequest request(15);
    // Command 15 here goes on the generic pipe; sendPair15 sends 15 on channel B.
    request.setNarrowText(kAt12, 200, text);
    return sendGeneric(request);
}

bool ServicePlugin::sendTexts12(const wchar_t* first, const wchar_t* second, const wchar_t* third)
{
    return sendTexts(12, first, second, third);
}

bool ServicePlugin::sendPair15(int first, int second)
{
    ServiceRequest request(15);
    request.setInt(kAt12, first);
    request.setInt(kAt16, second);
    return sendOnChannelB(request);
}

bool ServicePlugin::queryPair25(int (&pair)[2])
{
    ServiceRequest request(25);
    // The pair is written only on success, so on failure the caller's array is left unchanged.
    if (!sendOnChannelB(request))
        return false;
    pair[0] = request.intAt(kAt12);
    pair[1] = request.intAt(kAt16);
    return true;
}

bool ServicePlugin::sendValue16(short value)
{
    ServiceRequest request(16);
    // The short is widened to int32 with its sign kept, so -1 is stored as FF FF FF FF.
    request.setInt(kAt12, value);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendValue17(int value)
{
    ServiceRequest request(17);
    request.setInt(kAt12, value);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendCommand18()
{
    ServiceRequest request(18);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendTriple19(int first, int second, int third)
{
    ServiceRequest request(19);
    request.setInt(kAt12, first);
    request.setInt(kAt16, second);
    request.setInt(kAt20, third);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendItemList(const std::vector<ServiceItem>& items)
{
    uint8_t list[kListSize] = {};
    // Past eight items, the rest are dropped without any sign to the caller.
    const size_t count = std::min(items.size(), kMaxItems);
    putInt(list, 0, static_cast<int32_t>(kListSize));
    putInt(list, 4, kListCommand);
    putInt(list, 12, static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i)
        std::memcpy(list + 16 + 16 * i, items[i].data(), items[i].size());
    const std::wstring pipe = sessionPipe(kListPipeName);
    for (int attempt = 1; attempt <= kListTries; ++attempt) {
        // Each attempt starts from a zeroed reply, so nothing from a failed try is read.
        uint8_t reply[kListSize] = {};
        const auto read = exchangeOnPipe(pipe, serviceName(), list, sizeof list, reply, sizeof reply, kListWaitMs);
        // A reply of 12 bytes or more ends the loop whatever its result word. A shorter one counts
        // as a failed try.
        if (read && *read >= 12)
            return intOf(reply, 8) == 1;
        if (attempt < kListTries)
            Sleep(100);
    }
    return false;
}

bool ServicePlugin::restartInput(int keyboard, int mouse)
{
    wchar_t text[200];
    // The result is a text command on the generic pipe; the longest two ints fit easily in 200
    // characters.
    swprintf_s(text, 200, L"restart keyboard=%d mouse=%d", keyboard, mouse);
    return sendTextCommand(text);
}

bool ServicePlugin::genCertificate(const wchar_t* text)
{
    ServiceRequest request(12);
    // Unlike sendTexts12, this is command 12 on channel A with wide text in a 200-byte field.
    request.setWideText(kAt12, 200, text);
    const bool sent = sendOnChannelA(request);
    if (!sent)
        traceError(L" ServicePlugin::genCertificate failed\n");
    return sent;
}

bool ServicePlugin::sendFlag(int command, uint8_t flag, size_t offset)
{
    ServiceRequest request(command);
    // The byte is widened to int32, so flag 1 becomes 01 00 00 00 at the offset.
    request.setInt(offset, flag);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendFlag13(uint8_t flag) { return sendFlag(13, flag); }
bool ServicePlugin::sendFlag14(uint8_t flag) { return sendFlag(14, flag); }
bool ServicePlugin::sendFlag20(uint8_t flag) { return sendFlag(20, flag); }
bool ServicePlugin::sendFlag21(uint8_t flag) { return sendFlag(21, flag); }
bool ServicePlugin::sendFlag22(uint8_t flag) { return sendFlag(22, flag); }
bool ServicePlugin::sendFlag23(uint8_t flag) { return sendFlag(23, flag); }
bool ServicePlugin::sendFlag24(uint8_t flag) { return sendFlag(24, flag); }
// Command 31 puts its flag at offset 20 instead of at the payload start.
bool ServicePlugin::sendFlag31(uint8_t flag) { return sendFlag(31, flag, kAt20); }

bool ServicePlugin::sendRect26(int value, const RECT& rect)
{
    ServiceRequest request(26);
    request.setInt(kAt12, value);
    // Bytes 16 to 19 stay zero between the value and the rectangle.
    putRect(request, kAt20, rect);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendRect27(const RECT& rect)
{
    ServiceRequest request(27);
    putRect(request, kAt20, rect);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendValues28(int a, int b, int c, int d, int e)
{
    ServiceRequest request(28);
    request.setInt(kAt12, a);
    // Offset 16 is skipped: the values go at 12, 20, 24, 28 and 32.
    request.setInt(kAt20, b);
    request.setInt(kAt24, c);
    request.setInt(kAt28, d);
    request.setInt(kAt32, e);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendPair29(int a, int b)
{
    ServiceRequest request(29);
    request.setInt(kAt20, a);
    request.setInt(kAt24, b);
    return sendOnChannelA(request);
}

bool ServicePlugin::sendValues30(int a, int b, int c, int d)
{
    ServiceRequest request(30);
    // The layout puts c at 20, d at 24, a at 28 and b at 32.
    request.setInt(kAt20, c);
    request.setInt(kAt24, d);
    request.setInt(kAt28, a);
    request.setInt(kAt32, b);
    return sendOnChannelA(request);
}

// ---- IVmkWmiBrightnessService ----

bool ServicePlugin::getFlag(bool& flag)
{
    ServiceRequest request(6);
    if (!sendGeneric(request))
        return false;
    // The answer is read from offset 12 of the reply, and any nonzero value counts as true.
    flag = request.intAt(kAt12) != 0;
    return true;
}

bool ServicePlugin::getValue(int& value)
{
    ServiceRequest request(7);
    if (!sendGeneric(request))
        return false;
    // On failure `value` is left as the caller passed it.
    value = request.intAt(kAt12);
    return true;
}

bool ServicePlugin::setValue(int value)
{
    ServiceRequest request(9);
    request.setInt(kAt12, value);
    return sendGeneric(request);
}

bool ServicePlugin::getValueList(std::list<int>& values)
{
    ServiceRequest request(8);
    if (!sendGeneric(request))
        return false;
    // The list is cleared only after a successful send, so a failure leaves it as it was.
    values.clear();
    // The count comes from the service: never more values than the record holds.
    const int count = std::clamp(request.intAt(kAt12), 0, kMaxListValues);
    for (int i = 0; i < count; ++i)
        values.push_back(request.intAt(16 + 4 * static_cast<size_t>(i)));
    return true;
}

// ---- IVmkRegistryAccess ----

bool ServicePlugin::setValue(const wchar_t* key, const wchar_t* name, DWORD, const void* data, DWORD size)
{
    // Command 13 goes on the generic pipe here, while sendFlag13 sends 13 on channel A.
    ServiceRequest request(13);
    // A text or data that does not fit its field is left out, never cut.
    auto putWhole = [&](size_t offset, size_t fieldSize, const wchar_t* text) {
        if (!text)
            return;
        size_t needed = 0;
        // With a null buffer, wcstombs_s reports the size including the terminator. A
        // 299-character ASCII key needs 300 bytes and fits, while 300 characters need 301 and are
        // left out; a text that cannot be converted is left out too.
        if (wcstombs_s(&needed, nullptr, 0, text, 0) == 0 && needed <= fieldSize)
            request.setNarrowText(offset, fieldSize, text);
    };
    putWhole(16, 300, key);
    putWhole(316, 100, name);
    // The data field runs to the record's end: 96 bytes, not the 100 that would overrun it.
    request.setBytes(416, ServiceRequest::kSize - 416, data, size);
    return sendGeneric(request);
}

// ---- IVmkInelWideGamutControl ----

bool ServicePlugin::query()
{
    ServiceRequest request(18);
    request.setInt(kAt12, 1);
    // The reply must both pass the result word check and carry a nonzero value at 12; the 1 sent
    // there is overwritten by the reply.
    return sendGeneric(request) && request.intAt(kAt12) != 0;
}

bool ServicePlugin::enable()
{
    ServiceRequest request(16);
    // enable and disable differ only in the 1 or 0 at offset 12 of command 16.
    request.setInt(kAt12, 1);
    return sendGeneric(request);
}

bool ServicePlugin::disable()
{
    ServiceRequest request(16);
    request.setInt(kAt12, 0);
    return sendGeneric(request);
}

// ---- IVmkInput ----

bool ServicePlugin::getState(int& state)
{
    // Command 40 goes on channel B, and the state is read from offset 12 only after success.
    ServiceRequest request(40);
    if (!sendOnChannelB(request))
        return false;
    state = request.intAt(kAt12);
    return true;
}

} // namespace VMK
