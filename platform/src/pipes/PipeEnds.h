#pragma once
// Internal to the pipes area: the two ends of a named-pipe connection as kernel objects that
// ReadFile, WriteFile and the named-pipe calls reach, and the server instances this process
// adds to the machine's pipe namespace. A client may also be connected to an instance a
// program of the machine serves (a service's sim::PipeResponder), which answers each message
// at once.
#include "files/Stream.h"

#include <sim/NamedPipes.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace win32::pipes {

using Message = std::vector<uint8_t>;

// The messages between one client and one server instance of this process; guarded by
// kernel::lock().
struct Connection {
    std::deque<Message> toServer;
    std::deque<Message> toClient;
    bool clientOpen = true;
    bool serverOpen = true;
    bool disconnected = false; // the server ended the connection (DisconnectNamedPipe)
};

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

protected:
    PipeEnd(bool messageType, bool messageReadMode) : messageType_(messageType), messageReadMode_(messageReadMode) {}

    // Takes what the caller reads from the front of `queue` (kernel::lock() held): one message
    // in message-read mode (ERROR_MORE_DATA when it does not fit, the rest staying for the
    // next read), as many bytes as fit in byte-read mode.
    DWORD take(std::deque<Message>& queue, void* buffer, DWORD size, DWORD& done) const;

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
    PipeClientEnd(std::shared_ptr<ProgramInstance> instance, std::shared_ptr<Connection> connection, DWORD access);
    // Connected to an instance a program of the machine serves.
    PipeClientEnd(std::shared_ptr<sim::PipeResponder> responder, std::wstring name, DWORD access);
    ~PipeClientEnd() override;

    DWORD read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped) override;
    DWORD serverProcessId() const override;
    DWORD clientProcessId() const override;
    bool hasUnread() const override;

private:
    std::shared_ptr<ProgramInstance> instance_;
    std::shared_ptr<sim::PipeResponder> responder_;
    std::wstring name_;                      // the responder's pipe, to notice when it is withdrawn
    std::shared_ptr<Connection> connection_; // with a responder: only its replies are queued here
    DWORD access_;
};

// "\\.\pipe\<name>" (without regard to case): the name; empty for anything else.
std::wstring pipeNameOf(const std::wstring& path);
// Opens the client end of a pipe (CreateFile on a pipe name); ERROR_FILE_NOT_FOUND without an
// instance, ERROR_PIPE_BUSY when every instance serves another client.
HANDLE openClient(const std::wstring& name, DWORD access, DWORD& error);

} // namespace win32::pipes
