// The named-pipe calls: creating and connecting server instances, waiting for and calling a
// pipe, transactions and the ends' process ids.
#include "pipes/PipeEnds.h"
#include "strings/AnsiText.h"
#include "kernel/LastError.h"

#include <sim/Machine.h>
#include <sim/Services.h>
#include <sim/Text.h>

using namespace win32::pipes;
using win32::strings::wideOrEmpty;
namespace kernel = win32::kernel;

using win32::kernel::failed;

namespace {

// The namespace is resolved through whichever machine is current at the call; waitForPipe takes it
// before the kernel's lock, for the reason given there.
sim::NamedPipes& machinePipes()
{
    return sim::Machine::current().component<sim::NamedPipes>();
}

// Whether some instance of the pipe would take a client now; nothing when the pipe does not exist.
std::optional<bool> instanceFree(sim::NamedPipes& pipes, const std::wstring& name, DWORD& defaultTimeOutMs)
{
    const auto instances = pipes.instances(name);
    if (instances.empty())
        return std::nullopt;
    for (const auto& instance : instances) {
        // A service's responder counts as free at any time, since openClient gives each of its
        // clients a new connection; one responder is enough to end the scan.
        if (std::dynamic_pointer_cast<sim::PipeResponder>(instance))
            return true;
        if (auto program = std::dynamic_pointer_cast<ProgramInstance>(instance)) {
            // The value is overwritten for each instance of this process that is visited, so the
            // last one visited supplies the timeout that NMPWAIT_USE_DEFAULT_WAIT selects.
            defaultTimeOutMs = program->state()->defaultTimeOutMs;
            // Free means the server handle is still open and no client holds the instance;
            // DisconnectNamedPipe clears connection, which frees the instance again.
            if (program->state()->serverOpen && !program->state()->connection)
                return true;
        }
    }
    // Instances exist but every one is taken, so the caller may wait.
    return false;
}

// Gives TRUE once some instance is free, ERROR_FILE_NOT_FOUND if the pipe has no instance at the
// start or loses its last one while waiting, and ERROR_SEM_TIMEOUT when the deadline passes first.
// Example: with NMPWAIT_USE_DEFAULT_WAIT and a busy instance created with defaultTimeOut 0, the
// wait lasts 50 ms.
BOOL waitForPipe(const std::wstring& path, DWORD timeOut)
{
    const std::wstring name = pipeNameOf(path);
    if (name.empty())
        return failed(ERROR_BAD_PATHNAME);
    // The services that run serve their pipes from the machine's start.
    sim::Machine::current().component<sim::Services>();
    // Resolved before the kernel's lock: the machine builds its parts under its own lock, and a
    // part's construction may reach the kernel's.
    sim::NamedPipes& pipes = machinePipes();
    // Stays 50 unless instanceFree visits an instance of this process.
    DWORD defaultTimeOutMs = 50;
    std::unique_lock held(kernel::lock());
    // The negation tests only whether the optional holds a value, so this rejects only a pipe with
    // no instances. A free instance and a busy one both go on to the wait, whose predicate returns
    // at once when one is free.
    if (!instanceFree(pipes, name, defaultTimeOutMs))
        return failed(ERROR_FILE_NOT_FOUND);
    held.unlock(); // the deadline is read from the clock under the same lock
    const uint64_t deadline =
        kernel::deadlineAfter(timeOut == NMPWAIT_USE_DEFAULT_WAIT ? defaultTimeOutMs : timeOut);
    held.lock();
    bool missing = false;
    // The predicate runs under held and ends the wait both when an instance frees and when the
    // last instance is removed; missing records which of the two happened.
    const bool free = kernel::waitUntil(held, deadline, [&] {
        const std::optional<bool> state = instanceFree(pipes, name, defaultTimeOutMs);
        missing = !state;
        return !state || *state;
    });
    // Checked before free, because a vanished pipe also makes the predicate true.
    if (missing)
        return failed(ERROR_FILE_NOT_FOUND);
    return free ? TRUE : failed(ERROR_SEM_TIMEOUT);
}

HANDLE createPipe(const std::wstring& path, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD defaultTimeOut)
{
    const std::wstring name = pipeNameOf(path);
    // Keeps only the inbound and outbound bits; zero means neither direction was asked for.
    const DWORD access = openMode & PIPE_ACCESS_DUPLEX;
    if (name.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // Nonblocking mode, overlapped server handles and message reads on a byte-type pipe are
    // refused. PipeServerEnd's read and write never look at an OVERLAPPED.
    if (!access || maxInstances < 1 || maxInstances > PIPE_UNLIMITED_INSTANCES || (pipeMode & PIPE_NOWAIT) ||
        (openMode & FILE_FLAG_OVERLAPPED) ||
        ((pipeMode & PIPE_READMODE_MESSAGE) && !(pipeMode & PIPE_TYPE_MESSAGE))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // existing counts every instance listed under the name, services' instances included.
    const auto existing = machinePipes().instances(name);
    if (!existing.empty() && (openMode & FILE_FLAG_FIRST_PIPE_INSTANCE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The limit is this call's own argument. Example: with maxInstances 2 and two instances
    // already listed, the call fails ERROR_PIPE_BUSY.
    if (maxInstances != PIPE_UNLIMITED_INSTANCES && existing.size() >= maxInstances) {
        SetLastError(ERROR_PIPE_BUSY);
        return INVALID_HANDLE_VALUE;
    }
    auto state = std::make_shared<InstanceState>();
    state->openMode = openMode;
    state->pipeMode = pipeMode;
    // Zero keeps the 50 ms that InstanceState starts with.
    if (defaultTimeOut)
        state->defaultTimeOutMs = defaultTimeOut;
    auto instance = std::make_shared<ProgramInstance>(std::move(state), GetCurrentProcessId());
    // Once listed, the instance can be joined through openClient; the server end's destructor
    // removes it again.
    machinePipes().add(name, instance);
    SetLastError(ERROR_SUCCESS);
    return kernel::addHandle(std::make_shared<PipeServerEnd>(std::move(instance), name));
}

BOOL callPipe(const std::wstring& path, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
              LPDWORD bytesRead, DWORD timeOut)
{
    // Cleared first, so every failure path reports zero bytes.
    if (bytesRead)
        *bytesRead = 0;
    const std::wstring name = pipeNameOf(path);
    if (name.empty())
        return failed(ERROR_BAD_PATHNAME);
    DWORD error = ERROR_SUCCESS;
    HANDLE pipe = openClient(name, GENERIC_READ | GENERIC_WRITE, 0, error);
    // Only a busy pipe is retried, and only once. If another client takes the freed instance
    // between the wait and the second open, the call fails ERROR_PIPE_BUSY.
    if (pipe == INVALID_HANDLE_VALUE && error == ERROR_PIPE_BUSY) {
        if (!waitForPipe(path, timeOut))
            return FALSE;
        pipe = openClient(name, GENERIC_READ | GENERIC_WRITE, 0, error);
    }
    if (pipe == INVALID_HANDLE_VALUE)
        return failed(error);
    // TransactNamedPipe needs message-read mode. On a byte-type pipe, setMessageReadMode refuses
    // it and the call fails ERROR_INVALID_PARAMETER before anything is sent.
    DWORD mode = PIPE_READMODE_MESSAGE;
    BOOL done = SetNamedPipeHandleState(pipe, &mode, nullptr, nullptr);
    if (done)
        done = TransactNamedPipe(pipe, inBuffer, inBufferSize, outBuffer, outBufferSize, bytesRead, nullptr);
    // The error from SetNamedPipeHandleState or TransactNamedPipe is saved across CloseHandle, so
    // the caller sees that error.
    const DWORD lastError = GetLastError();
    CloseHandle(pipe);
    SetLastError(lastError);
    return done;
}

} // namespace

// The two buffer-size arguments and the security attributes are ignored. A null name becomes empty
// and fails ERROR_INVALID_NAME.
HANDLE WINAPI CreateNamedPipeW(LPCWSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD, DWORD,
                               DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES)
{
    return createPipe(name ? name : L"", openMode, pipeMode, maxInstances, defaultTimeOut);
}

HANDLE WINAPI CreateNamedPipeA(LPCSTR name, DWORD openMode, DWORD pipeMode, DWORD maxInstances, DWORD, DWORD,
                               DWORD defaultTimeOut, LPSECURITY_ATTRIBUTES)
{
    return createPipe(wideOrEmpty(name), openMode, pipeMode, maxInstances, defaultTimeOut);
}

BOOL WINAPI ConnectNamedPipe(HANDLE pipe, LPOVERLAPPED overlapped)
{
    const auto server = kernel::objectAs<PipeServerEnd>(pipe);
    if (!server)
        return failed(ERROR_INVALID_HANDLE);
    // Overlapped connects are refused, so connect always blocks the calling thread until a client
    // joins.
    if (overlapped)
        return failed(ERROR_INVALID_PARAMETER);
    const DWORD error = server->connect();
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}

BOOL WINAPI DisconnectNamedPipe(HANDLE pipe)
{
    const auto server = kernel::objectAs<PipeServerEnd>(pipe);
    if (!server)
        return failed(ERROR_INVALID_HANDLE);
    // A server handle with no client also succeeds; a client's pending overlapped read ends with
    // the disconnected status.
    server->disconnect();
    return TRUE;
}

BOOL WINAPI WaitNamedPipeW(LPCWSTR name, DWORD timeOut)
{
    return waitForPipe(name ? name : L"", timeOut);
}

BOOL WINAPI WaitNamedPipeA(LPCSTR name, DWORD timeOut)
{
    return waitForPipe(wideOrEmpty(name), timeOut);
}

// Only the read mode can be set; the collection count and timeout are ignored, and a null mode
// succeeds without any change.
BOOL WINAPI SetNamedPipeHandleState(HANDLE pipe, LPDWORD mode, LPDWORD, LPDWORD)
{
    const auto end = kernel::objectAs<PipeEnd>(pipe);
    if (!end)
        return failed(ERROR_INVALID_HANDLE);
    if (!mode)
        return TRUE;
    // PIPE_READMODE_BYTE is zero, so a mode of 0 selects byte reads. PIPE_NOWAIT and any bit other
    // than message read mode fail.
    if ((*mode & PIPE_NOWAIT) || (*mode & ~(PIPE_READMODE_MESSAGE | PIPE_NOWAIT)))
        return failed(ERROR_INVALID_PARAMETER);
    return end->setMessageReadMode((*mode & PIPE_READMODE_MESSAGE) != 0) ? TRUE : failed(ERROR_INVALID_PARAMETER);
}

// Writes one message and reads one reply on the same end. It fails before writing when the end is
// not in message-read mode (ERROR_BAD_PIPE) or unread data waits (ERROR_PIPE_BUSY).
BOOL WINAPI TransactNamedPipe(HANDLE pipe, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                              LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    if (bytesRead)
        *bytesRead = 0;
    const auto end = kernel::objectAs<PipeEnd>(pipe);
    if (!end)
        return failed(ERROR_INVALID_HANDLE);
    if (!end->messageReadMode())
        return failed(ERROR_BAD_PIPE);
    if (end->hasUnread())
        return failed(ERROR_PIPE_BUSY);
    // A null buffer passes only with size zero, so empty requests and replies are allowed.
    if ((!inBuffer && inBufferSize) || (!outBuffer && outBufferSize))
        return failed(ERROR_NOACCESS);
    // On a handle opened without FILE_FLAG_OVERLAPPED the OVERLAPPED is ignored, as on Windows;
    // on an overlapped one the reply may come later (ERROR_IO_PENDING).
    OVERLAPPED* const asynchronous = end->overlappedIo() ? overlapped : nullptr;
    DWORD done = 0;
    // The write gets no OVERLAPPED, so only the read's completion touches the caller's structure
    // and event.
    DWORD error = end->write(inBuffer, inBufferSize, done, nullptr);
    if (error != ERROR_SUCCESS)
        return failed(error);
    // On an overlapped client end this may return ERROR_IO_PENDING with done 0; the count then
    // comes from GetOverlappedResult.
    error = end->read(outBuffer, outBufferSize, done, asynchronous);
    if (bytesRead)
        *bytesRead = done;
    // ERROR_MORE_DATA also fails, yet bytesRead holds the part that fit; the rest of the reply
    // stays queued for the next read.
    return error == ERROR_SUCCESS ? TRUE : failed(error);
}

BOOL WINAPI CallNamedPipeW(LPCWSTR name, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                           LPDWORD bytesRead, DWORD timeOut)
{
    return callPipe(name ? name : L"", inBuffer, inBufferSize, outBuffer, outBufferSize, bytesRead, timeOut);
}

BOOL WINAPI CallNamedPipeA(LPCSTR name, LPVOID inBuffer, DWORD inBufferSize, LPVOID outBuffer, DWORD outBufferSize,
                           LPDWORD bytesRead, DWORD timeOut)
{
    return callPipe(wideOrEmpty(name), inBuffer, inBufferSize, outBuffer, outBufferSize, bytesRead, timeOut);
}

BOOL WINAPI GetNamedPipeServerProcessId(HANDLE pipe, PULONG serverProcessId)
{
    // On a server end both ids are this process's, since server ends exist only for instances this
    // process created. On a client end the server id is that of the instance or the service.
    const auto end = kernel::objectAs<PipeEnd>(pipe);
    if (!end)
        return failed(ERROR_INVALID_HANDLE);
    if (!serverProcessId)
        return failed(ERROR_INVALID_PARAMETER);
    *serverProcessId = end->serverProcessId();
    return TRUE;
}

BOOL WINAPI GetNamedPipeClientProcessId(HANDLE pipe, PULONG clientProcessId)
{
    const auto end = kernel::objectAs<PipeEnd>(pipe);
    if (!end)
        return failed(ERROR_INVALID_HANDLE);
    if (!clientProcessId)
        return failed(ERROR_INVALID_PARAMETER);
    *clientProcessId = end->clientProcessId();
    return TRUE;
}
