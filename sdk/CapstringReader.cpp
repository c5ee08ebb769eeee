// The capabilities reader's conversation with the monitor: the DDC/CI presence probe and the
// Capabilities Request/Reply segments, or the driver's own reading of the string.
#include "Capstring.h"

#include "CapabilitiesClosure.h"
#include "DdcCiFrame.h"
#include "Display.h"
#include "Driver.h"
#include "SdkDebugLog.h"
#include "SdkLog.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr DWORD kTryStepMs = 16;
constexpr DWORD kSegmentReplyDelayMs = 90;
constexpr DWORD kVerifyDelayMs = 300;
// A reply that has not come yet is read again after the waits Get VCP makes before its reads:
// the first wait, then a step longer before each further read. A monitor slower than the
// standard's 40 ms (and 50 ms for a capabilities segment) is waited for instead of being asked
// again, which it refuses while it still works on the request.
constexpr int kAwaitedReads = CDisplay::kGetVcpAttempts;
constexpr DWORD kAwaitStartMs = CDisplay::kSettleDelayMs;
constexpr DWORD kAwaitStepMs = CDisplay::kRetryStepMs;
// As Get VCP waits before its first read: 20 ms after the request, then 20 ms more.
constexpr DWORD kProbeFirstReadMs = kAwaitStartMs + kAwaitStartMs;
// A presence request can be lost, or its reply come garbled: it is sent once more before the
// monitor is taken to lack DDC/CI, which keeps its string unread until the cache is cleared.
constexpr int kProbeRequests = 2;
constexpr int kFirstReadLength = 60;
constexpr int kVerifyReadLength = 96;
constexpr int kSegmentBufferSize = 128;
constexpr int kVerificationRounds = 10;
constexpr int kProbeReplyLength = 16;
constexpr int kManufacturerNameSize = 20;
// A reply's length byte counts the opcode and the offset (3) and at most 32 bytes of text.
constexpr int kEmptySegmentLength = 3;
constexpr int kLongestSegmentLength = 35;

// The text up to its first null byte, with every byte outside printable ASCII made a blank.
std::string cleanText(const char* bytes, size_t size)
{
    std::string text(bytes, strnlen(bytes, size));
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7F)
            c = ' ';
    return text;
}

// Whether the text's first character after any blanks is "(": the string is sent within the
// parentheses around it.
bool opensWithParenthesis(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string::npos && text[first] == '(';
}

// The monitor's null message (0x6E 0x80 and, where the transport delivers it, its checksum).
bool isNullMessage(const unsigned char* reply, int length, bool withChecksum)
{
    if (length < 2 || reply[0] != DdcCi::kDisplayWrite || reply[1] != DdcCi::kLengthFlag)
        return false;
    return !withChecksum || (length >= 3 && DdcCi::Checksum(DdcCi::kReplyChecksumSeed, reply, 2) == reply[2]);
}

// What one read of an awaited reply found.
enum class ReadOutcome { NotReady, Usable, Unusable };

// Reads the reply to the request just sent: `firstReadMs` after it, and while the monitor has
// handed nothing over, again after kAwaitStartMs and a step more before each further read, up
// to kAwaitedReads reads. A monitor hands its reply over once: a reply that came and is of no
// use ends the wait, as reading again would get nothing. `read` is told whether it is the last.
template <typename Read>
bool awaitReply(DWORD firstReadMs, Read read)
{
    Sleep(firstReadMs);
    for (int n = 0;; ++n) {
        const ReadOutcome outcome = read(n + 1 >= kAwaitedReads);
        if (outcome != ReadOutcome::NotReady)
            return outcome == ReadOutcome::Usable;
        if (n + 1 >= kAwaitedReads)
            return false;
        Sleep(kAwaitStartMs + static_cast<DWORD>(n + 1) * kAwaitStepMs);
    }
}

} // namespace

bool CCapstring::ProbeDdcCi(VMKSDK::IDisplay* display)
{
    if (!display)
        return false;
    // Makes sure the record carries the manufacturer name; the name itself is not needed.
    char name[kManufacturerNameSize] = {};
    int nameSize = sizeof name;
    display->GetDisplayInfo(100, name, &nameSize);

    const unsigned char request[4] = {DdcCi::kHostSource, DdcCi::kLengthFlag | 2, DdcCi::kGetVcp,
                                      DdcCi::kVcpVersionCode};
    // Each request is awaited rather than sent again soon, which a slow monitor still at work on
    // it would refuse: reads 40, 80, 140, 220 and 320 ms after it, until one is answered.
    const auto readPresence = [display](bool) {
        unsigned char reply[kProbeReplyLength] = {};
        int length = sizeof reply;
        if (!display->GetVCPReply(reply, &length))
            return ReadOutcome::NotReady;
        // A slow monitor's null message to a read made too soon: its reply is still to come, and
        // a request sent before it has would be refused.
        const CDriver* driver = display->GetDriver();
        if (isNullMessage(reply, length, !driver || driver->DeliversReplyChecksum()))
            return ReadOutcome::NotReady;
        return reply[0] == DdcCi::kDisplayWrite ? ReadOutcome::Usable : ReadOutcome::Unusable;
    };
    for (int sent = 0; sent < kProbeRequests; ++sent) {
        if (!display->SendDDCCommand(request, sizeof request))
            return false;
        if (awaitReply(kProbeFirstReadMs, readPresence))
            return true;
    }
    return false;
}

bool CCapstring::SendSegmentCommand(VMKSDK::IDisplay* display, int port, int offset)
{
    const sDisplayCacheEntry* record = recordOf(display);
    if (!record || !record->ddcUsable || port == 0)
        return false;
    const unsigned char request[5] = {DdcCi::kHostSource, DdcCi::kLengthFlag | 3, DdcCi::kCapabilitiesRequest,
                                      static_cast<unsigned char>(offset >> 8), static_cast<unsigned char>(offset)};
    return display->SendDDCCommand(request, sizeof request);
}

bool CCapstring::ReadSegment(VMKSDK::IDisplay* display, int offset, int requestLength,
                             std::vector<unsigned char>& segment, bool& checksumWrong, bool* answered,
                             bool nullMessageEnds)
{
    unsigned char reply[kSegmentBufferSize] = {DdcCi::kDisplayRead};
    int length = std::clamp(requestLength, 0, kSegmentBufferSize);
    SdkLog::Print(g_pProtocolLog, 5, "Read Segment 0x%x\n", offset);
    const bool read = display->GetVCPReply(reply, &length) != FALSE;
    if (answered)
        *answered = read;
    if (!read)
        return false;
    length = std::clamp(length, 0, kSegmentBufferSize);
    const CDriver* driver = display->GetDriver();
    const bool withChecksum = !driver || driver->DeliversReplyChecksum();
    if (isNullMessage(reply, length, withChecksum)) {
        // Some monitors end their string with the null message instead of an empty segment;
        // a slow one sends it too while it still works on the segment, which it hands over
        // later.
        if (!nullMessageEnds) {
            if (answered)
                *answered = false;
            return false;
        }
        checksumWrong = false;
        segment.clear();
        return true;
    }
    if (length < 5 || reply[0] != DdcCi::kDisplayWrite || reply[2] != DdcCi::kCapabilitiesReply ||
        reply[3] != static_cast<unsigned char>(offset >> 8) || reply[4] != static_cast<unsigned char>(offset))
        return false;
    // The length byte comes from the monitor: it must fit a segment and what was read.
    const int n = reply[1] & 0x7F;
    if (n < kEmptySegmentLength || n > kLongestSegmentLength || n + 2 + (withChecksum ? 1 : 0) > length)
        return false;
    checksumWrong = withChecksum && DdcCi::Checksum(DdcCi::kReplyChecksumSeed, reply, n + 2) != reply[n + 2];
    segment.assign(reply + 5, reply + 2 + n);
    return true;
}

bool CCapstring::awaitSegment(VMKSDK::IDisplay* display, int offset, const std::string& before,
                              std::vector<unsigned char>& segment, bool& checksumWrong)
{
    // Only a whole string can have ended. One whose parentheses all close, the first of them
    // around the whole string, ends at the first null message; one whose VCP list closed while a
    // parenthesis is still open may have more to come (the rest of its segments, the ")" that
    // closes it), and so may one sent without the parentheses around it, which balances after
    // each of its segments: there the null message counts as the end only when the last of the
    // awaited reads still gets it.
    const CapabilitiesClosure closure = CapabilitiesClosureOf(std::string_view(before));
    const bool closedAround = closure == CapabilitiesClosure::Balanced && opensWithParenthesis(before);
    return awaitReply(kSegmentReplyDelayMs, [&](bool lastRead) {
        const bool nullEnds = closedAround || (closure != CapabilitiesClosure::CutShort && lastRead);
        bool answered = false;
        if (ReadSegment(display, offset, kFirstReadLength, segment, checksumWrong, &answered, nullEnds))
            return ReadOutcome::Usable;
        return answered ? ReadOutcome::Unusable : ReadOutcome::NotReady;
    });
}

bool CCapstring::readThroughDriver(VMKSDK::IDisplay* display, std::string& text)
{
    CDriver* driver = display->GetDriver();
    int size = 0;
    if (!driver->GetCapStringSize(display, &size) || size < 1 || size > kMaxTextLength)
        return false;
    // The driver may build the string anew for each call: the buffer holds the longest it gives.
    std::vector<char> bytes(kMaxTextLength + 1, 0);
    if (!driver->GetCapString(display, bytes.data()))
        return false;
    bytes.back() = 0;
    text.assign(bytes.data(), strnlen(bytes.data(), static_cast<size_t>(size)));
    return true;
}

bool CCapstring::readSegments(VMKSDK::IDisplay* display, std::string& text)
{
    const int port = recordOf(display)->displayPort;
    std::string assembled;
    int offset = 0;
    int tries = 1;
    for (;;) {
        Sleep(tries * kTryStepMs);
        SdkLog::Print(g_pProtocolLog, 5, "Send Segment Port 0x%x Offset 0x%x\n", port, offset);
        SdkLog::Print(g_pProtocolLog, 5, "Segment Retries %d\n", tries);
        std::vector<unsigned char> segment;
        bool accepted = false;
        for (int round = 0; round < kVerificationRounds && !accepted; ++round) {
            const bool sent = SendSegmentCommand(display, port, offset);
            SdkLog::Print(g_pProtocolLog, 5, "SendSegmentCommand=>Offset:%d \n", offset);
            bool checksumWrong = false;
            if (!sent || !awaitSegment(display, offset, assembled, segment, checksumWrong))
                break;
            if (!checksumWrong) {
                accepted = true;
                break;
            }
            // A wrong checksum: the segment counts when a second reading gives the same bytes.
            SendSegmentCommand(display, port, offset);
            Sleep(kVerifyDelayMs);
            std::vector<unsigned char> again;
            bool againWrong = false;
            accepted = ReadSegment(display, offset, kVerifyReadLength, again, againWrong) && again == segment;
        }
        if (!accepted) {
            SdkLog::Print(g_pProtocolLog, 0, "Read Segment Failed\n");
            if (++tries >= kSegmentTryLimit) {
                SdkLog::Print(g_pProtocolLog, 0, "End Cap String Query\n");
                return false;
            }
            continue;
        }
        if (segment.empty())
            break;
        if (assembled.size() + segment.size() > static_cast<size_t>(kMaxTextLength)) {
            // A monitor that does not end its string is stopped.
            SdkLog::Print(g_pProtocolLog, 0, "End Cap String Query\n");
            return false;
        }
        assembled.append(segment.begin(), segment.end());
        offset += static_cast<int>(segment.size());
        tries = 1;
    }
    text = std::move(assembled);
    return true;
}

bool CCapstring::getCaps(VMKSDK::IDisplay* display, char* buffer, int* size)
{
    Lock();
    CAutoUnlock unlock(this);
    const ULONGLONG start = GetTickCount64();
    SdkLog::Print(g_pCallLog, 5, "Entering GetCaps_internal\n");
    const sDisplayCacheEntry* record = recordOf(display);
    if (!buffer || !size || !record)
        return false;
    SdkLog::Print(g_pProtocolLog, 5, "Current Display: %d Using Port 0x%x \n", display->GetDisplayIndex(),
                  record->displayPort);
    std::string text;
    if (cachedText(display, text)) {
        SdkLog::Print(g_pProtocolLog, 5, "GetCapS Current Display capQueryDone TRUE\n");
        if (*size <= static_cast<int>(text.size()))
            return false;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        // Callers take the length as the text's, whether it was read now or before.
        *size = static_cast<int>(text.size());
        return true;
    }
    if (FetchFailed(display)) {
        SdkLog::Print(g_pProtocolLog, 5, "GetCapS Current Display failed before; not asked again\n");
        return false;
    }
    std::string raw;
    auto* own = dynamic_cast<CDisplay*>(display);
    std::optional<bool> read = own ? own->ReadCapabilitiesItself(raw) : std::nullopt;
    if (!read) {
        if (!ProbeDdcCi(display)) {
            NoteFetchFailed(display);
            return false;
        }
        SdkLog::Print(g_pProtocolLog, 5, "Begin Cap String Query\n");
        SdkLog::Print(g_pProtocolLog, 5, "Get Capabilities String \n");
        CDriver* driver = display->GetDriver();
        read = driver && driver->HasCapStringApi() ? readThroughDriver(display, raw) : readSegments(display, raw);
    }
    if (!*read) {
        NoteFetchFailed(display);
        return false;
    }
    text = cleanText(raw.data(), raw.size());
    SdkLog::Print(g_pProtocolLog, 5, "CCapstring::getCaps(), successfully get cap string from monitor %d\n",
                  display->GetDisplayIndex());
    DebugLog("%s\n", text.c_str());
    keepText(display, text);
    SdkLog::Print(g_pProtocolLog, 5, "Total Elapsed Time to GetCapabilities String: %d ms\n",
                  static_cast<int>(GetTickCount64() - start));
    SdkLog::Print(g_pProtocolLog, 5, "End Cap String Query\n");
    // A buffer too small for the text gets nothing; the text is kept for the next question.
    if (*size <= static_cast<int>(text.size()))
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *size = static_cast<int>(text.size());
    return true;
}
