/*
 * Sends one request over a named pipe and returns the reply's size, with a time limit on each
 * wait. The flow is: wait for a free pipe instance, open it for overlapped I/O at identification
 * level, check that its server is the service, switch the handle to message reads, then run one
 * TransactNamedPipe. If the transaction pends, the wait on its event is bounded and a late read is
 * cancelled. ExchangeHandles closes the pipe and the event on every return path.
 */
#include "PipeExchange.h"

#include "PipeServerCheck.h"

namespace VMK {
namespace {

// Closes the handles an exchange opened, however it ends.
struct ExchangeHandles {
    // The two sentinels are what the destructor tests, so a handle that was never opened is not
    // closed.
    HANDLE pipe = INVALID_HANDLE_VALUE;
    HANDLE event = nullptr;
    ~ExchangeHandles()
    {
        if (pipe != INVALID_HANDLE_VALUE)
            CloseHandle(pipe);
        if (event)
            CloseHandle(event);
    }
};

} // namespace

std::optional<DWORD> exchangeOnPipe(const std::wstring& pipe, const std::wstring& serviceName, const void* request,
                                    DWORD requestSize, void* reply, DWORD replySize, DWORD waitMs)
{
    // This fails when no instance frees up within waitMs, and also when no pipe of that name
    // exists.
    if (!WaitNamedPipeW(pipe.c_str(), waitMs))
        return std::nullopt;
    ExchangeHandles handles;
    // Share mode 0 with OPEN_EXISTING attaches to the instance the wait found. The overlapped flag
    // lets the reply wait below have a time limit.
    handles.pipe = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    // The server is checked before any byte is written, so a refused server never sees the
    // request.
    if (handles.pipe == INVALID_HANDLE_VALUE || !IsServedByService(handles.pipe, pipe, serviceName))
        return std::nullopt;
    DWORD mode = PIPE_READMODE_MESSAGE;
    // TransactNamedPipe works only on a handle in message read mode.
    if (!SetNamedPipeHandleState(handles.pipe, &mode, nullptr, nullptr))
        return std::nullopt;
    // A manual-reset event created unsignalled, which TransactNamedPipe signals when the exchange
    // completes.
    handles.event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!handles.event)
        return std::nullopt;
    OVERLAPPED overlapped{};
    overlapped.hEvent = handles.event;
    DWORD read = 0;
    // An exchange that completes at once returns its size here. A reply larger than `replySize`
    // fails with ERROR_MORE_DATA and reaches the nullopt below.
    if (TransactNamedPipe(handles.pipe, const_cast<void*>(request), requestSize, reply, replySize, &read, &overlapped))
        return read;
    if (GetLastError() != ERROR_IO_PENDING)
        return std::nullopt;
    if (WaitForSingleObject(handles.event, waitMs) != WAIT_OBJECT_0) {
        // The read must end before its buffer goes: cancel it and wait for that.
        CancelIoEx(handles.pipe, &overlapped);
        // The blocking wait (TRUE) holds the return back until the cancel has landed.
        GetOverlappedResult(handles.pipe, &overlapped, &read, TRUE);
        return std::nullopt;
    }
    // After the event is signalled, this collects the byte count or the error without blocking.
    if (!GetOverlappedResult(handles.pipe, &overlapped, &read, FALSE))
        return std::nullopt;
    return read;
}

} // namespace VMK
