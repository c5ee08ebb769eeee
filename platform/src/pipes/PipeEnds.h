#pragma once
// Internal to the pipes area: the two ends of a named-pipe connection as kernel objects that
// ReadFile, WriteFile and the named-pipe calls reach, and the server instances this process
// adds to the machine's pipe namespace. A client may also be connected to an instance a
// program of the machine serves (a service's sim::PipeResponder), which answers each message
// at once, or never. A client opened for overlapped operation may leave one read pending until
// a message arrives, the pipe breaks or the read is cancelled.
#include "files/Stream.h"
#include "kernel/Kernel.h"

#include <sim/NamedPipes.h>

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace win32::pipes {

using Message = std::vector<uint8_t>;

// The NTSTATUS values an OVERLAPPED's Internal field holds while and after an operation runs.
constexpr ULONG_PTR kStatusSuccess = 0;
constexpr ULONG_PTR kStatusPending = 0x00000103;
constexpr ULONG_PTR kStatusBufferOverflow = 0x80000005;
constexpr ULONG_PTR kStatusPipeDisconnected = 0xC00000B0;
constexpr ULONG_PTR kStatusCancelled = 0xC0000120;
constexpr ULONG_PTR kStatusPipeBroken = 0xC000014B;

// A client's overlapped read that waits for a message.
struct PendingRead {
    void* buffer = nullptr;
    DWORD size = 0;
    OVERLAPPED* overlapped = nullptr;
    bool messageMode = false;
};

// The messages between one client and one server instance of this process; guarded by
// kernel::lock().
struct Connection {
    std::deque<Message> toServer;
    std::deque<Message> toClient;
    bool clientOpen = true;
    bool serverOpen = true;
    bool disconnected = false; // the server ended the connection (DisconnectNamedPipe)
    bool replyWithheld = false; // a service took the last request and will never answer it
    std::optional<PendingRead> pendingRead;
};

// Completes the client's pending read when a message waits for it or the pipe has broken
// (kernel::lock() held); answers the event to set once the lock is released, or null.
HANDLE completePendingRead(Connection& connection);
// Ends the client's pending read with `status` (kernel::lock() held), as completePendingRead.
HANDLE endPendingRead(Connection& connection, ULONG_PTR status);

// A server instance created by this process; guarded by kernel::lock().
struct InstanceState {
    DWORD openMode = 0;
    DWORD pipeMode = 0;
    DWORD defaultTimeOutMs = 50;
    bool serverOpen = true;
    std::shared_ptr<Connection> connection; // null while no client is connected
};

// The instance as the machine's pipe namespace lists it.
class ProgramInstance final : public sim::PipeServerInstance {
public:
    ProgramInstance(std::shared_ptr<InstanceState> state, uint32_t processId)
        : state_(std::move(state)), processId_(processId)
    {
    }
    uint32_t processId() const override { return processId_; }
    const std::shared_ptr<InstanceState>& state() const noexcept { return state_; }

private:
    std::shared_ptr<InstanceState> state_;
    uint32_t processId_;
};

// What both ends share: the read mode and the calls only pipes have.
class PipeEnd : public files::Stream {
public:
    DWORD fileType() const override { return FILE_TYPE_PIPE; }
    DWORD flush() override { return ERROR_SUCCESS; }
    bool messageType() const noexcept { return messageType_; }
    bool messageReadMode() const noexcept { return messageReadMode_; }
    // SetNamedPipeHandleState's read mode; false for message reads on a byte-type pipe.
    bool setMessageReadMode(bool message);
    virtual DWORD serverProcessId() const = 0;
    virtual DWORD clientProcessId() const = 0;
    // Whether a message waits to be read (TransactNamedPipe refuses then).
    virtual bool hasUnread() const = 0;
    // Whether the end was opened for overlapped operation.
    virtual bool overlappedIo() const { return false; }

    // Takes what the caller reads from the front of `queue` (kernel::lock() held): one message
    // in message-read mode (ERROR_MORE_DATA when it does not fit, the rest staying for the
    // next read), as many bytes as fit in byte-read mode.
    static DWORD take(std::deque<Message>& queue, void* buffer, DWORD size, DWORD& done, bool messageMode);

protected:
    PipeEnd(bool messageType, bool messageReadMode) : messageType_(messageType), messageReadMode_(messageReadMode) {}

private:
    bool messageType_;
    bool messageReadMode_;
};

class PipeServerEnd final : public PipeEnd {
public:
    PipeServerEnd(std::shared_ptr<ProgramInstance> instance, std::wstring name);
    ~PipeServerEnd() override;

    DWORD read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD serverProcessId() const override { return instance_->processId(); }
    DWORD clientProcessId() const override { return GetCurrentProcessId(); }
    bool hasUnread() const override;

    // ConnectNamedPipe: waits for a client.
    DWORD connect();
    DWORD disconnect();

private:
    std::shared_ptr<ProgramInstance> instance_;
    std::wstring name_;
};

class PipeClientEnd final : public PipeEnd {
public:
    // Connected to an instance of this process.
    PipeClientEnd(std::shared_ptr<ProgramInstance> instance, std::shared_ptr<Connection> connection, DWORD access,
                  bool overlapped);
    // Connected to an instance a program of the machine serves.
    PipeClientEnd(std::shared_ptr<sim::PipeResponder> responder, std::wstring name, DWORD access, bool overlapped);
    // A pending read ends cancelled, as closing the handle cancels it on Windows.
    ~PipeClientEnd() override;

    // With an OVERLAPPED on an overlapped end, a read that finds nothing yet answers
    // ERROR_IO_PENDING and completes later.
    DWORD read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD serverProcessId() const override;
    DWORD clientProcessId() const override;
    bool hasUnread() const override;
    bool overlappedIo() const override { return overlapped_; }
    // CancelIoEx: ends the pending read `which` names (any with null) as cancelled;
    // ERROR_NOT_FOUND when there is none.
    DWORD cancel(const OVERLAPPED* which);

private:
    // Whether a read that finds nothing waits for a message (kernel::lock() held): the server
    // may still write, or a service holds back its answer.
    bool replyMayCome(sim::NamedPipes& pipes) const;
    // The read as it completes now (kernel::lock() held by `held`).
    DWORD readNow(kernel::KernelLock& held, sim::NamedPipes& pipes, void* buffer, DWORD size, DWORD& done);

    std::shared_ptr<ProgramInstance> instance_;
    std::shared_ptr<sim::PipeResponder> responder_;
    std::wstring name_;                      // the responder's pipe, to notice when it is withdrawn
    std::shared_ptr<Connection> connection_; // with a responder: only its replies are queued here
    DWORD access_;
    bool overlapped_;
};

// "\\.\pipe\<name>" (without regard to case): the name; empty for anything else.
std::wstring pipeNameOf(const std::wstring& path);
// Opens the client end of a pipe (CreateFile on a pipe name, with its flags: overlapped
// operation, the security quality of service); ERROR_FILE_NOT_FOUND without an instance,
// ERROR_PIPE_BUSY when every instance serves another client.
HANDLE openClient(const std::wstring& name, DWORD access, DWORD flagsAndAttributes, DWORD& error);

} // namespace win32::pipes
