#pragma once
// The process's reader of MCCS capabilities strings (g_pCapstring), created with the display
// system. It reads a monitor's string over DDC/CI in segments (or through a driver that reads it
// itself), keeps it in the monitor's record of the shared display cache and parses it into the
// record's keyword texts and its two tables of VCP codes. Every byte of the string comes from
// the monitor and is treated as outside input.
//
// The record's text field holds 1023 characters. A longer string (common on current monitors)
// is kept whole by this reader in its own memory, while the record keeps its length, its first
// 1023 characters and the fetched flag; so a long string is read from the monitor once per
// enumeration like any other. Another process that sees such a record reads the monitor itself.
#include "CapabilitiesLimit.h"
#include "DisplayCacheSection.h"
#include "SdkDisplayInterface.h"
#include "WaitableObject.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class CCapstring : public CWaitableObject {
public:
    // Tries of one segment before the read fails.
    static constexpr int kSegmentTryLimit = 5;
    // The longest string assembled; a monitor that has not ended it by then is stopped.
    static constexpr int kMaxTextLength = kCapabilitiesTextLimit;
    // What the record's text field holds, without its terminator.
    static constexpr int kRecordTextLimit = 1023;
    // Parses of a record whose fetch failed this often before the cache is cleared. A fetch
    // that fails counts fully: the monitor is read once per enumeration, whatever asks for
    // its string, since each read of a monitor that does not answer costs seconds.
    static constexpr int kFetchLimit = 3;

    CCapstring() = default;

    // The capabilities text into `buffer` of `*size` bytes, from the cache, the driver or the
    // monitor. A buffer too small for the text gets nothing and the answer is false.
    bool getCaps(VMKSDK::IDisplay* display, char* buffer, int* size);
    // Keeps a text (from the registry) as the display's fetched string.
    bool setCapsToCache(VMKSDK::IDisplay* display, const char* text, int length);
    // Fetches the text when needed and parses it into the record.
    bool ParseCapabilities(VMKSDK::IDisplay* display);
    // The text's length with its terminator, fetching it when needed; 0 when there is none.
    int GetCapsLength(VMKSDK::IDisplay* display);
    // Whether the monitor answers a Get VCP Feature of its MCCS version.
    bool ProbeDdcCi(VMKSDK::IDisplay* display);
    // Sends a Capabilities Request for the offset when the record says DDC/CI can be used.
    bool SendSegmentCommand(VMKSDK::IDisplay* display, int port, int offset);
    // Reads the reply to a request for `offset` (a read of `requestLength` bytes). On a reply
    // that answers the offset, `segment` becomes its text (empty: the string ended) and
    // `checksumWrong` says whether its checksum failed. `answered`, when given, says whether
    // the monitor handed anything over (false: its reply was not ready, or nothing is there).
    // The null message ends the string (an empty `segment`) when `nullMessageEnds`; otherwise it
    // is a monitor still at work, which hands its segment over later, and nothing was answered.
    bool ReadSegment(VMKSDK::IDisplay* display, int offset, int requestLength, std::vector<unsigned char>& segment,
                     bool& checksumWrong, bool* answered = nullptr, bool nullMessageEnds = false);

    // Whether reading the display's string failed since the cache was cleared, and noting it
    // (for a display that reads its string another way).
    bool FetchFailed(VMKSDK::IDisplay* display) const;
    void NoteFetchFailed(VMKSDK::IDisplay* display);

    bool ResetParsedFlag(VMKSDK::IDisplay* display);
    bool SetFetchedFlag(VMKSDK::IDisplay* display);
    bool IsParsed(VMKSDK::IDisplay* display) const;
    bool IsFetched(VMKSDK::IDisplay* display) const;
    // Whether the last parse of the display's string listed VCP code 00.
    bool IsZeroCodeListed(VMKSDK::IDisplay* display) const;
    // Marks the display's parse as attempted; answers whether it already was.
    bool MarkParseAttempted(VMKSDK::IDisplay* display);

    // Table entries; all zero for an index out of range or without a valid cache.
    sCapEntry GetDiscreteEntry(VMKSDK::IDisplay* display, int index) const;
    sCapEntry GetContinuousEntry(VMKSDK::IDisplay* display, int index) const;
    // The leading entries with a code other than 0, at most 255.
    int getDiscreteArraySize(VMKSDK::IDisplay* display) const;
    int getContinuosArraySize(VMKSDK::IDisplay* display) const;

    // Whether the display cache holds a completed enumeration.
    static bool IsCacheValid();

private:
    // The display's record, or null.
    static sDisplayCacheEntry* recordOf(VMKSDK::IDisplay* display);
    // The display's whole fetched text; false while it is not fetched (in this process).
    bool cachedText(VMKSDK::IDisplay* display, std::string& text) const;
    // Keeps a fetched text: in the record, and whole in this reader when it is longer.
    void keepText(VMKSDK::IDisplay* display, std::string text);
    // Sets a flag of the display's record while the cache is valid.
    bool setValidRecordFlag(VMKSDK::IDisplay* display, std::uint8_t sDisplayCacheEntry::*flag, std::uint8_t value);
    // Reads the reply to the request just sent for `offset`: after the segment's reply delay,
    // and, while the monitor has handed nothing over, again after Get VCP's waits. `before` is
    // the text read so far, which decides whether a null message ends the string.
    bool awaitSegment(VMKSDK::IDisplay* display, int offset, const std::string& before,
                      std::vector<unsigned char>& segment, bool& checksumWrong);
    // Reads the text from the monitor in segments.
    bool readSegments(VMKSDK::IDisplay* display, std::string& text);
    // Reads it through the driver's own interface.
    bool readThroughDriver(VMKSDK::IDisplay* display, std::string& text);

    // Texts longer than the record's field, by record index.
    std::array<std::string, kDisplayCacheRecords> m_longTexts;
};

extern CCapstring* g_pCapstring;
