#pragma once
// The machine's named pipes ("\\.\pipe\<name>"), shared by all its processes: for each name the
// server instances that servers created, in the order they created them. A client connects to
// the first instance free to take it, so whoever creates a name first serves the clients that
// come first.
#include "sim/Machine.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// One server instance of a pipe.
class PipeServerInstance {
public:
    virtual ~PipeServerInstance() = default;
    // The process that created the instance (GetNamedPipeServerProcessId).
    virtual uint32_t processId() const = 0;
};

// An instance served by a program of the machine itself (a service), which answers every
// request message at once with one reply message and is always free for another client.
class PipeResponder : public PipeServerInstance {
public:
    // Runs on the client's thread; may take machine time. Nothing when the server took the
    // request and will never answer it (a hung server): the client's read waits until it
    // gives up.
    virtual std::optional<std::vector<uint8_t>> answer(const std::vector<uint8_t>& request) = 0;
};

// One pipe of a service, as the pipe namespace sees it: it hands each request to the service.
class ServicePipeEnd : public PipeResponder {
public:
    using Answer = std::function<std::optional<std::vector<uint8_t>>(const std::vector<uint8_t>& request)>;

    ServicePipeEnd(uint32_t processId, Answer answer) : processId_(processId), answer_(std::move(answer)) {}
    uint32_t processId() const override { return processId_; }
    std::optional<std::vector<uint8_t>> answer(const std::vector<uint8_t>& request) override
    {
        return answer_(request);
    }

private:
    uint32_t processId_;
    Answer answer_;
};

class NamedPipes : public Component {
public:
    // How far a client let the pipe's server act as the client (the security quality of service
    // of its CreateFile); a client that said nothing lets the server impersonate it.
    enum class Impersonation { Anonymous, Identification, Impersonation, Delegation };
    // A client's connection to an instance, as the pipe namespace saw it.
    struct Connection {
        std::wstring name;
        uint32_t clientProcessId;
        uint32_t serverProcessId;
        Impersonation allowed;
    };

    explicit NamedPipes(Machine&) {}

    // `name` is the part after "\\.\pipe\"; names are compared without regard to case.
    void add(const std::wstring& name, std::shared_ptr<PipeServerInstance> instance);
    void remove(const PipeServerInstance* instance);
    // The instances of a name, oldest first.
    std::vector<std::shared_ptr<PipeServerInstance>> instances(const std::wstring& name) const;
    // The latest client connections (up to kKeptConnections), oldest first.
    static constexpr size_t kKeptConnections = 64;
    void connected(Connection connection);
    std::vector<Connection> connections() const;

private:
    static std::wstring key(const std::wstring& name);

    mutable std::mutex mutex_;
    std::map<std::wstring, std::vector<std::shared_ptr<PipeServerInstance>>> pipes_;
    std::vector<Connection> connections_;
};

} // namespace sim
