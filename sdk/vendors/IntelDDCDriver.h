#pragma once
// DDC/CI to monitors on Intel adapters through the Intel CUI server. Messages first go as raw
// I2C records; when a monitor answers the presence probe only through the server's MCCS calls,
// the driver switches for good to the MCCS translation: Get and Set VCP requests become single
// MCCS calls, the replies are built here (without a checksum byte), and capabilities strings are
// generated from the server's list of supported codes. MCCS handles are kept in the shared
// handle cache (IntelMccsHandleCache.h) where another process provides it.
#include "IntelEnumDriver.h"
#include "IntelMccsHandleCache.h"

#include <cstdint>
#include <map>
#include <string>

class CIntelDDCDriver : public virtual CIntelEnumDriver {
public:
    // The raw write carries at most this many payload bytes and its checksum; replies at most
    // kReplyLimit bytes; the MCCS translation reads at most kMccsMessageLimit bytes.
    static constexpr int kRawPayloadLimit = 127;
    static constexpr int kReplyLimit = 131;
    static constexpr int kMccsMessageLimit = 100;
    static constexpr int kDetectAttempts = 3;
    static constexpr DWORD kDetectPauseMs = 20;
    static constexpr int kProbeReplyLength = 12;

    CIntelDDCDriver();
    // Closes the MCCS handles this driver opened and leaves the shared cache.
    ~CIntelDDCDriver() override;

    int GetDriverInfo(sDriverInfo* info) override;
    // One request framed without its checksum (51, length, opcode, arguments): raw I2C, or the
    // MCCS translation once the switch is set.
    bool SendCommand(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // A message with its address byte first, sent as it stands.
    bool SendCommandNoCrc(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // Raw I2C only: the payload after 0x51 with its checksum.
    bool SendCommandRaw(VMKSDK::IDisplay* display, const unsigned char* message, int length) override;
    // One reply of `length` bytes; byte 0 names the read address, bytes 2 and 3 the expected
    // opcode and VCP code. The rest of `reply` past the reply is cleared.
    bool GetData(VMKSDK::IDisplay* display, unsigned char* reply, int length) override;
    // MCCS replies are built without a checksum byte; raw replies carry the monitor's.
    bool DeliversReplyChecksum() const override { return HasCapStringApi() == 0; }
    // The presence probe: three raw tries of the MCCS version, then three through MCCS.
    int DetectDDC(VMKSDK::IDisplay* display) override;
    // The capabilities string generated from the MCCS lists.
    int GetCapStringSize(VMKSDK::IDisplay* display, int* size) override;
    int GetCapString(VMKSDK::IDisplay* display, char* text) override;
    // One VCP value through the MCCS calls; the outputs are 0 on failure.
    bool GetRange(VMKSDK::IDisplay* display, int code, int* type, int* current, int* maximum);

private:
    struct VcpReply {
        ULONG maximum;
        ULONG type;
        ULONG current;
    };

    bool sendCommandMccs(VMKSDK::IDisplay* display, const unsigned char* message, int length);
    bool getDataMccs(VMKSDK::IDisplay* display, unsigned char* reply, int length);
    bool sendVcpCommand(VMKSDK::IDisplay* display, int code, int value);
    // The display's MCCS handle: the shared cache's when the library answers for it with
    // `probeCode` (any process may have written the slot), else one the library opens now.
    bool openMccs(int displayNumber, ULONG* handle, int probeCode);
    // Whether the library takes the handle for a read of the code's type.
    bool answersFor(ULONG handle, int probeCode);
    bool closeMccs(int displayNumber, ULONG handle, bool force);
    bool generateCapString(int displayNumber, std::string& text);
    // The version request and its reply, `attempts` times; true when a version 1 to 3 came back.
    bool probe(VMKSDK::IDisplay* display, bool throughMccs);
    // Reads the raw reply to the version request just sent into `reply` (which carries the read
    // request), waiting for a monitor slower than the standard's 40 ms as Get VCP does; false
    // when nothing came in time.
    bool awaitRawReply(VMKSDK::IDisplay* display, unsigned char (&reply)[kProbeReplyLength]);
    // The display's capabilities string, generated when it has none yet.
    bool capString(VMKSDK::IDisplay* display, std::string& text);

    CIntelMccsHandleCache m_handleCache;
    // Handles this driver opened and left in the cache, by display number.
    std::map<int, ULONG> m_ownHandles;
    // Key (monitorId << 16) | VCP code: the values a translated Get VCP read.
    std::map<std::uint32_t, VcpReply> m_vcpReplies;
};
