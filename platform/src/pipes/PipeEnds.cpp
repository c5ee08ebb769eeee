/*
 * Implements the two ends of a named-pipe connection and the opening of a client. Between
 * instances of this process, both ends share one Connection guarded by kernel::lock(): the server
 * appends to toClient, the client appends to toServer, and a blocked reader wakes on
 * kernel::notifyAll(). A client joined to a service hands each write to the responder and queues
 * only the answer. openClient claims an instance by setting its connection, which wakes a waiting
 * connect. Every change that can finish a client's pending overlapped read goes through
 * completePendingRead or endPendingRead under the lock, and the event they return is set only
 * after the lock is released.
 */
#include "pipes/PipeEnds.h"

#include "files/OpenFiles.h"

#include <sim/Machine.h>
#include <sim/Services.h>
#include <sim/Text.h>

#include <algorithm>
#include <cstring>

namespace win32::pipes {
namespace {

sim::NamedPipes& namespaceOfMachine()
{
    return sim::Machine::current().component<sim::NamedPipes>();
}

// Compares by address: a responder counts as served only while that exact object is still listed
// under name.
bool stillServed(sim::NamedPipes& pipes, const std::wstring& name, const sim::PipeServerInstance* instance)
{
    for (const auto& listed : pipes.instances(name))
        if (listed.get() == instance)
            return true;
    return false;
}

} // namespace

bool PipeEnd::setMessageReadMode(bool message)
{
    // Message reads are refused on a byte-type pipe; switching to byte reads always succeeds.
    if (message && !messageType_)
        return false;
    std::lock_guard guard(kernel::lock());
    messageReadMode_ = message;
    return true;
}

DWORD PipeEnd::take(std::deque<Message>& queue, void* buffer, DWORD size, DWORD& done, bool messageMode)
{
    auto* out = static_cast<uint8_t*>(buffer);
    done = 0;
    // In message mode the queue must not be empty, because front() is taken unchecked. Example: a
    // 10-byte message read into size 4 copies 4 bytes, leaves 6 queued and answers
    // ERROR_MORE_DATA.
    if (messageMode) {
        Message& front = queue.front();
        const DWORD count = static_cast<DWORD>(std::min<size_t>(front.size(), size));
        if (count)
            std::memcpy(out, front.data(), count);
        done = count;
        // A zero size with a nonempty message also reports ERROR_MORE_DATA; an empty message is
        // popped with done 0.
        if (count < front.size()) {
            front.erase(front.begin(), front.begin() + count);
            return ERROR_MORE_DATA;
        }
        queue.pop_front();
        return ERROR_SUCCESS;
    }
    // Byte reads run across message boundaries. Example: with messages of 3 and 4 bytes and size
    // 5, the read copies 3 bytes and then 2, leaves a 2-byte message at the front and sets done to
    // 5.
    while (!queue.empty() && done < size) {
        Message& front = queue.front();
        const DWORD count = static_cast<DWORD>(std::min<size_t>(front.size(), size - done));
        if (count)
            std::memcpy(out + done, front.data(), count);
        done += count;
        front.erase(front.begin(), front.begin() + count);
        if (front.empty())
            queue.pop_front();
    }
    return ERROR_SUCCESS;
}

// Finishes the read with status and no bytes; notifyAll wakes GetOverlappedResult callers that
// wait for Internal to change. The event is returned rather than set, because the caller still
// holds the lock.
HANDLE endPendingRead(Connection& connection, ULONG_PTR status)
{
    if (!connection.pendingRead)
        return nullptr;
    OVERLAPPED* overlapped = connection.pendingRead->overlapped;
    overlapped->Internal = status;
    overlapped->InternalHigh = 0;
    connection.pendingRead.reset();
    kernel::notifyAll();
    return overlapped->hEvent;
}

HANDLE completePendingRead(Connection& connection)
{
    if (!connection.pendingRead)
        return nullptr;
    // Queued data comes first: a message written before the server closed or disconnected still
    // completes the read successfully. Disconnection is checked before a closed server.
    if (connection.toClient.empty()) {
        if (connection.disconnected)
            return endPendingRead(connection, kStatusPipeDisconnected);
        if (!connection.serverOpen)
            return endPendingRead(connection, kStatusPipeBroken);
        // Nothing is queued and the server may still write, so the read stays pending.
        return nullptr;
    }
    // Copied out, because reset() below destroys the stored PendingRead.
    const PendingRead pending = *connection.pendingRead;
    DWORD done = 0;
    const DWORD error = PipeEnd::take(connection.toClient, pending.buffer, pending.size, done, pending.messageMode);
    pending.overlapped->Internal = error == ERROR_MORE_DATA ? kStatusBufferOverflow : kStatusSuccess;
    pending.overlapped->InternalHigh = done;
    connection.pendingRead.reset();
    kernel::notifyAll();
    return pending.overlapped->hEvent;
}

namespace {

void signalEvent(HANDLE event)
{
    // Null is what the completion helpers return when no read was pending.
    if (event)
        SetEvent(event);
}

} // namespace

// ---- server end ----

PipeServerEnd::PipeServerEnd(std::shared_ptr<ProgramInstance> instance, std::wstring name)
    : PipeEnd((instance->state()->pipeMode & PIPE_TYPE_MESSAGE) != 0,
              (instance->state()->pipeMode & PIPE_READMODE_MESSAGE) != 0),
      instance_(std::move(instance)), name_(std::move(name))
{
}

PipeServerEnd::~PipeServerEnd()
{
    // Removed from the namespace first, so openClient no longer finds the instance. A connected
    // client then sees serverOpen false, and its reads fail ERROR_BROKEN_PIPE once its queue is
    // empty.
    namespaceOfMachine().remove(instance_.get());
    HANDLE completed = nullptr;
    {
        std::lock_guard guard(kernel::lock());
        InstanceState& state = *instance_->state();
        state.serverOpen = false;
        if (state.connection) {
            state.connection->serverOpen = false;
            completed = completePendingRead(*state.connection);
        }
        kernel::notifyAll();
    }
    signalEvent(completed);
}

// The OVERLAPPED is ignored: a server read blocks until a message arrives, the client closes or a
// disconnect happens. Queued messages are still taken after the client closed.
DWORD PipeServerEnd::read(void* buffer, DWORD size, DWORD& done, OVERLAPPED*)
{
    done = 0;
    InstanceState& state = *instance_->state();
    // openMode is set once in createPipe, so it is read before the lock is taken.
    if (!(state.openMode & PIPE_ACCESS_INBOUND))
        return ERROR_ACCESS_DENIED;
    std::unique_lock held(kernel::lock());
    // Copied, so the connection outlives a DisconnectNamedPipe on another thread that clears
    // state.connection while this read waits.
    const std::shared_ptr<Connection> connection = state.connection;
    if (!connection)
        return ERROR_PIPE_LISTENING;
    kernel::waitUntil(held, kernel::kNever,
                      [&] { return !connection->toServer.empty() || !connection->clientOpen || connection->disconnected; });
    if (connection->disconnected)
        return ERROR_PIPE_NOT_CONNECTED;
    if (connection->toServer.empty())
        return ERROR_BROKEN_PIPE;
    return take(connection->toServer, buffer, size, done, messageReadMode());
}

DWORD PipeServerEnd::write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED*)
{
    done = 0;
    InstanceState& state = *instance_->state();
    if (!(state.openMode & PIPE_ACCESS_OUTBOUND))
        return ERROR_ACCESS_DENIED;
    HANDLE completed = nullptr;
    {
        std::lock_guard guard(kernel::lock());
        if (!state.connection)
            return ERROR_PIPE_LISTENING;
        if (!state.connection->clientOpen)
            return ERROR_NO_DATA;
        const auto* bytes = static_cast<const uint8_t*>(buffer);
        // Each write queues one message, so a client in message-read mode receives it whole and
        // separately, even when it has zero length.
        state.connection->toClient.emplace_back(bytes, bytes + size);
        done = size;
        completed = completePendingRead(*state.connection);
        kernel::notifyAll();
    }
    signalEvent(completed);
    return ERROR_SUCCESS;
}

// Only data from the client counts, so TransactNamedPipe on a server end refuses while any of it
// is queued.
bool PipeServerEnd::hasUnread() const
{
    std::lock_guard guard(kernel::lock());
    const auto& connection = instance_->state()->connection;
    return connection && !connection->toServer.empty();
}

// Blocks without timeout until openClient sets state.connection and calls notifyAll. An existing
// connection is reported at once: ERROR_PIPE_CONNECTED while the client is open, and ERROR_NO_DATA
// after it closed, until disconnect clears the connection.
DWORD PipeServerEnd::connect()
{
    InstanceState& state = *instance_->state();
    std::unique_lock held(kernel::lock());
    if (state.connection)
        return state.connection->clientOpen ? ERROR_PIPE_CONNECTED : ERROR_NO_DATA;
    kernel::waitUntil(held, kernel::kNever, [&] { return state.connection != nullptr; });
    return ERROR_SUCCESS;
}

// Marks the connection disconnected for the client, which keeps its own pointer to it, then frees
// the instance for the next client. With no connection, nothing changes and the call still
// succeeds.
DWORD PipeServerEnd::disconnect()
{
    HANDLE completed = nullptr;
    {
        std::lock_guard guard(kernel::lock());
        InstanceState& state = *instance_->state();
        if (state.connection) {
            state.connection->disconnected = true;
            completed = completePendingRead(*state.connection);
            state.connection.reset();
            kernel::notifyAll();
        }
    }
    signalEvent(completed);
    return ERROR_SUCCESS;
}

// ---- client end ----

PipeClientEnd::PipeClientEnd(std::shared_ptr<ProgramInstance> instance, std::shared_ptr<Connection> connection,
                             DWORD access, bool overlapped)
    : PipeEnd((instance->state()->pipeMode & PIPE_TYPE_MESSAGE) != 0, false), instance_(std::move(instance)),
      connection_(std::move(connection)), access_(access), overlapped_(overlapped)
{
}

// A service client gets a Connection of its own that holds only the replies. The pipe counts as
// message type, but reads start in byte mode, which is why callPipe switches them.
PipeClientEnd::PipeClientEnd(std::shared_ptr<sim::PipeResponder> responder, std::wstring name, DWORD access,
                             bool overlapped)
    : PipeEnd(true, false), responder_(std::move(responder)), name_(std::move(name)),
      connection_(std::make_shared<Connection>()), access_(access), overlapped_(overlapped)
{
}

PipeClientEnd::~PipeClientEnd()
{
    HANDLE cancelled = nullptr;
    {
        std::lock_guard guard(kernel::lock());
        // Lets a server read that waits on this connection return, and makes later server writes
        // fail ERROR_NO_DATA.
        connection_->clientOpen = false;
        cancelled = endPendingRead(*connection_, kStatusCancelled);
        kernel::notifyAll();
    }
    signalEvent(cancelled);
}

bool PipeClientEnd::replyMayCome(sim::NamedPipes& pipes) const
{
    if (responder_)
        return connection_->replyWithheld && stillServed(pipes, name_, responder_.get());
    return connection_->serverOpen && !connection_->disconnected;
}

DWORD PipeClientEnd::readNow(kernel::KernelLock& held, sim::NamedPipes& pipes, void* buffer, DWORD size,
                             DWORD& done)
{
    if (responder_) {
        // A service answers at once, unless it holds its answer back for good.
        if (connection_->replyWithheld && stillServed(pipes, name_, responder_.get()))
            kernel::waitUntil(held, kernel::kNever, [&] { return !connection_->toClient.empty(); });
        // With nothing queued, ERROR_NO_DATA means the service is still listed but holds no
        // answer; ERROR_BROKEN_PIPE means the service is gone.
        if (connection_->toClient.empty())
            return stillServed(pipes, name_, responder_.get()) ? ERROR_NO_DATA : ERROR_BROKEN_PIPE;
        return take(connection_->toClient, buffer, size, done, messageReadMode());
    }
    kernel::waitUntil(held, kernel::kNever, [&] {
        return !connection_->toClient.empty() || !connection_->serverOpen || connection_->disconnected;
    });
    // The disconnect is checked before the queue. Once the server disconnects, this read fails
    // ERROR_PIPE_NOT_CONNECTED even with messages still queued.
    if (connection_->disconnected)
        return ERROR_PIPE_NOT_CONNECTED;
    if (connection_->toClient.empty())
        return ERROR_BROKEN_PIPE;
    return take(connection_->toClient, buffer, size, done, messageReadMode());
}

DWORD PipeClientEnd::read(void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped)
{
    done = 0;
    if (!files::wantsRead(access_))
        return ERROR_ACCESS_DENIED;
    // The OVERLAPPED counts only on an end opened with FILE_FLAG_OVERLAPPED; otherwise the read
    // blocks as though none were given.
    const bool asynchronous = overlapped_ && overlapped;
    // Reset before anything can complete the read, so the event being set afterwards means this
    // read finished.
    if (asynchronous && overlapped->hEvent)
        ResetEvent(overlapped->hEvent);
    // Resolved before the kernel's lock: the machine builds its parts under its own lock, and a
    // part's construction may reach the kernel's.
    sim::NamedPipes& pipes = namespaceOfMachine();
    std::unique_lock held(kernel::lock());
    if (asynchronous) {
        // Only one overlapped read may wait at a time; a second one fails ERROR_PIPE_BUSY.
        if (connection_->pendingRead)
            return ERROR_PIPE_BUSY;
        // The read stays pending only when nothing is queued and a reply can still come. Otherwise
        // readNow below finishes without blocking, and its result is also written into the
        // OVERLAPPED.
        if (connection_->toClient.empty() && replyMayCome(pipes)) {
            overlapped->Internal = kStatusPending;
            overlapped->InternalHigh = 0;
            // buffer and overlapped must stay valid until the read completes or is cancelled. The
            // read mode is captured now, so a later mode change does not affect this read.
            connection_->pendingRead = PendingRead{buffer, size, overlapped, messageReadMode()};
            return ERROR_IO_PENDING;
        }
    }
    const DWORD error = readNow(held, pipes, buffer, size, done);
    if (asynchronous && (error == ERROR_SUCCESS || error == ERROR_MORE_DATA)) {
        overlapped->Internal = error == ERROR_MORE_DATA ? kStatusBufferOverflow : kStatusSuccess;
        overlapped->InternalHigh = done;
        // Unlocked before the event is set, as the completion helpers require of their callers.
        held.unlock();
        signalEvent(overlapped->hEvent);
    }
    return error;
}

DWORD PipeClientEnd::write(const void* buffer, DWORD size, DWORD& done, OVERLAPPED* overlapped)
{
    done = 0;
    if (!files::wantsWrite(access_))
        return ERROR_ACCESS_DENIED;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    Message message(bytes, bytes + size);
    HANDLE completed = nullptr;
    // With a service, the request is never queued. Its answer goes straight into toClient; no
    // answer sets replyWithheld, so later reads wait until a later write's answer is queued.
    if (responder_) {
        if (!stillServed(namespaceOfMachine(), name_, responder_.get()))
            return ERROR_NO_DATA;
        std::optional<Message> reply = responder_->answer(message); // may take machine time: no lock held
        std::lock_guard guard(kernel::lock());
        connection_->replyWithheld = !reply;
        if (reply)
            connection_->toClient.push_back(std::move(*reply));
        done = size;
        // An answer may complete a read that was left pending before this write.
        completed = completePendingRead(*connection_);
        kernel::notifyAll();
    } else {
        std::lock_guard guard(kernel::lock());
        // ERROR_PIPE_NOT_CONNECTED after DisconnectNamedPipe, ERROR_NO_DATA once the server handle
        // is closed.
        if (connection_->disconnected)
            return ERROR_PIPE_NOT_CONNECTED;
        if (!connection_->serverOpen)
            return ERROR_NO_DATA;
        // Server reads have no pending form; they block instead and are woken by notifyAll.
        connection_->toServer.push_back(std::move(message));
        done = size;
        kernel::notifyAll();
    }
    signalEvent(completed);
    // A write completes at once, also on an overlapped end.
    if (overlapped_ && overlapped) {
        overlapped->Internal = kStatusSuccess;
        overlapped->InternalHigh = done;
        signalEvent(overlapped->hEvent);
    }
    return ERROR_SUCCESS;
}

DWORD PipeClientEnd::cancel(const OVERLAPPED* which)
{
    HANDLE cancelled = nullptr;
    {
        std::lock_guard guard(kernel::lock());
        // A non-null which must match the pending read's OVERLAPPED by address.
        if (!connection_->pendingRead || (which && connection_->pendingRead->overlapped != which))
            return ERROR_NOT_FOUND;
        cancelled = endPendingRead(*connection_, kStatusCancelled);
    }
    signalEvent(cancelled);
    return ERROR_SUCCESS;
}

DWORD PipeClientEnd::serverProcessId() const
{
    // Which of responder_ and instance_ is set depends on the constructor used.
    return responder_ ? responder_->processId() : instance_->processId();
}

DWORD PipeClientEnd::clientProcessId() const
{
    return GetCurrentProcessId();
}

bool PipeClientEnd::hasUnread() const
{
    std::lock_guard guard(kernel::lock());
    // Counts replies queued for this client, whether they came from a server of this process or a
    // service.
    return !connection_->toClient.empty();
}

// ---- opening ----

std::wstring pipeNameOf(const std::wstring& path)
{
    constexpr std::wstring_view kPrefix = L"\\\\.\\pipe\\";
    // Both a bare prefix with nothing after it and any shorter path yield empty. Example:
    // \\.\PIPE\Log yields Log, keeping the name's case.
    if (path.size() <= kPrefix.size() || !sim::equalsNoCase(std::wstring_view(path).substr(0, kPrefix.size()), kPrefix))
        return {};
    return path.substr(kPrefix.size());
}

namespace {

sim::NamedPipes::Impersonation allowedImpersonation(DWORD flagsAndAttributes)
{
    using Impersonation = sim::NamedPipes::Impersonation;
    // Without SECURITY_SQOS_PRESENT, impersonation is allowed. With it, the two level bits pick
    // the level, and the value with both bits set is delegation.
    if (!(flagsAndAttributes & SECURITY_SQOS_PRESENT))
        return Impersonation::Impersonation;
    switch (flagsAndAttributes & SECURITY_DELEGATION) {
    case SECURITY_ANONYMOUS: return Impersonation::Anonymous;
    case SECURITY_IDENTIFICATION: return Impersonation::Identification;
    case SECURITY_IMPERSONATION: return Impersonation::Impersonation;
    default: return Impersonation::Delegation;
    }
}

} // namespace

HANDLE openClient(const std::wstring& name, DWORD access, DWORD flagsAndAttributes, DWORD& error)
{
    // The services that run serve their pipes from the machine's start.
    sim::Machine::current().component<sim::Services>();
    sim::NamedPipes& pipes = namespaceOfMachine();
    const bool overlapped = (flagsAndAttributes & FILE_FLAG_OVERLAPPED) != 0;
    // Instances are tried in the namespace's order; the first service responder or free instance
    // of this process takes the client.
    const auto instances = pipes.instances(name);
    if (instances.empty()) {
        error = ERROR_FILE_NOT_FOUND;
        return INVALID_HANDLE_VALUE;
    }
    for (const auto& instance : instances) {
        const sim::NamedPipes::Connection connection{name, GetCurrentProcessId(), instance->processId(),
                                                     allowedImpersonation(flagsAndAttributes)};
        // A service's instance is never busy: each client gets a new end and a new connection.
        if (auto responder = std::dynamic_pointer_cast<sim::PipeResponder>(instance)) {
            pipes.connected(connection);
            error = ERROR_SUCCESS;
            return kernel::addHandle(std::make_shared<PipeClientEnd>(std::move(responder), name, access, overlapped));
        }
        auto program = std::dynamic_pointer_cast<ProgramInstance>(instance);
        if (!program)
            continue;
        std::shared_ptr<Connection> joined;
        {
            std::lock_guard guard(kernel::lock());
            InstanceState& state = *program->state();
            // Either the server handle has closed or another client holds this instance, so the
            // next instance is tried.
            if (!state.serverOpen || state.connection)
                continue;
            // Claiming under the lock keeps two clients from joining one instance; notifyAll wakes
            // a ConnectNamedPipe that waits for it.
            state.connection = joined = std::make_shared<Connection>();
            kernel::notifyAll();
        }
        pipes.connected(connection);
        error = ERROR_SUCCESS;
        return kernel::addHandle(std::make_shared<PipeClientEnd>(std::move(program), std::move(joined), access, overlapped));
    }
    // No listed instance could take the client, so the caller may wait with WaitNamedPipe and try
    // again.
    error = ERROR_PIPE_BUSY;
    return INVALID_HANDLE_VALUE;
}

} // namespace win32::pipes
