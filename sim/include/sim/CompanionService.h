#pragma once
// The maker's companion service (<companion-service> inside <service name="TAVOMonovueService">).
// While the service runs it owns a hidden top-level window of class "TWHelperWindowClass_Tavo"
// (its marker window, unless the description says marker-window="false") and serves two
// message-type pipes:
//   \\.\pipe\TAVOMonovue_REQ_GENERIC_Service                  the generic requests;
//   \\.\pipe\TAVOMonovue_DesktopPartition_Service_<session>    the window requests (session 1).
// A request is a 528-byte frame: the 512-byte record (int32 size 512, int32 command, int32
// result, 500 bytes of payload), 15 zero bytes and the 8-bit sum of the 527 bytes before it,
// scrambled by position (byte i XORed with the low byte of (i * 0x9D + 0x3C) XOR (i >> 8);
// zeros at positions 0 to 7 scramble to 3C D9 76 13 B0 4D EA 87) and protected for the
// machine's processes (as CryptProtectMemory with CRYPTPROTECTMEMORY_CROSS_PROCESS). The reply
// is the record in the same frame. All numbers are little-endian.
//
// Window requests it carries out on the machine's windows: 1 SetWindowPos, 2 SetWindowPlacement,
// 3 restore, 4 PostMessage, 9 topmost, 11 ShowWindow. It answers 7 (the hit test at a point),
// 10 (at the mouse pointer) and 8 (a key's state, as GetAsyncKeyState answers it to the
// service's process) in the result field; every other request gets its record back with
// result 1, or with the answer a test set for its command.
#include "sim/Machine.h"
#include "sim/NamedPipes.h"
#include "sim/Services.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

class CompanionService : public ServiceProgram {
public:
    static constexpr size_t kRecordSize = 512;
    static constexpr size_t kFrameSize = 528;

    enum class Pipe { Generic, Partition };
    // How the service answers every request from now on: correctly, or with a fault.
    enum class Reply {
        Normal,
        ResultTwo,    // the record with result word 2
        BadChecksum,  // the frame's sum off by one
        Short,        // 16 bytes whose last byte sums the 15 before (one protection block)
        Empty,        // a reply of no bytes
        Unprotected,  // the frame scrambled but not protected (never valid once unprotected)
        Never,        // the request is taken and never answered
        Given,        // the bytes setGivenReply gave, scrambled and protected as a frame is
    };
    struct Request {
        uint64_t timeUs; // machine time it arrived
        Pipe pipe;
        int32_t command;
        std::vector<uint8_t> record; // the 512 bytes as the service decoded them
    };

    // Reads the <companion-service> element.
    CompanionService(Machine& machine, pugi::xml_node description);
    ~CompanionService() override;

    void started(uint32_t processId) override;
    void stopped() override;

    // The position-keyed XOR both sides apply to a frame; applying it twice restores the bytes.
    static void scramble(uint8_t* bytes, size_t size);

    // Every request that arrived in a valid frame, oldest first.
    std::vector<Request> requests() const;
    void setReply(Reply reply);
    // The frame (before scrambling) that every reply is from now on, whatever the request, of
    // any size: Reply::Given.
    void setGivenReply(std::vector<uint8_t> frame);
    // The int32 values the reply to `command` carries from offset 12 on (result 1).
    void setAnswer(int32_t command, std::vector<int32_t> values);
    // Shows or removes the marker window while the service runs, and from its next start.
    void setMarkerWindow(bool present);
    // The marker window's handle, 0 while there is none.
    uint32_t markerWindow() const;
    // The pipe's full name ("\\.\pipe\...").
    std::wstring pipeName(Pipe pipe) const;

private:
    std::optional<std::vector<uint8_t>> answer(Pipe pipe, const std::vector<uint8_t>& frame);
    // Carries out or answers a decoded request; fills the reply record.
    void serve(Pipe pipe, std::vector<uint8_t>& record);
    std::vector<uint8_t> frameReply(std::vector<uint8_t> record, Reply reply) const;
    // The frame scrambled but not protected, such that unprotecting it never yields a valid frame.
    std::vector<uint8_t> unprotectedFrame(std::vector<uint8_t> frame) const;
    int32_t keyState(uint32_t virtualKey);
    void createMarkerWindow(); // mutex_ not held

    Machine& machine_;
    mutable std::mutex mutex_;
    bool markerWanted_;
    uint32_t processId_ = 0;       // 0 while stopped
    uint32_t marker_ = 0;          // the marker window while it exists
    Reply reply_ = Reply::Normal;
    std::vector<uint8_t> given_;   // the frame of Reply::Given
    std::map<int32_t, std::vector<int32_t>> answers_;
    std::map<uint32_t, uint64_t> seenPresses_; // the service process's record for the pressed bit
    std::vector<Request> requests_;
    std::vector<std::shared_ptr<ServicePipeEnd>> ends_; // served while the service runs
};

} // namespace sim
