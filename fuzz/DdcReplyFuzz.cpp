// What a monitor's DDC/CI side answers, as the monitor-configuration layer (dxva2) reads it: a
// Get VCP reply, then the segments of a capabilities string. The input is the monitor's answers
// to the host's reads, one after another, each a length byte and up to that many bytes; once
// the input is used up the monitor no longer acknowledges.
#include "ScratchFolder.h"
#include "dxva2/DdcCiLink.h"

#include <sim/I2cBus.h>
#include <sim/Machine.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace {

class ScriptedMonitor : public sim::I2cDevice {
public:
    ScriptedMonitor(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool receive(const std::vector<uint8_t>&) override { return true; }

    std::optional<std::vector<uint8_t>> transmit(size_t length) override
    {
        if (next_ >= size_)
            return std::nullopt;
        const size_t announced = data_[next_++];
        const size_t given = std::min(announced, size_ - next_);
        std::vector<uint8_t> reply(data_ + next_, data_ + next_ + given);
        next_ += given;
        // A read yields what the host asked for at most, whatever the monitor meant to send.
        if (reply.size() > length)
            reply.resize(length);
        return reply;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t next_ = 0;
};

// The machine the layer sleeps on: so fast that the monitor's delays take no time.
sim::Machine& fastMachine()
{
    sim::Machine::Options options;
    options.root = fuzz::scratchFolder() / "machine";
    options.clockSpeed = 1e6;
    return sim::Machine::start(options);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static sim::Machine& machine = fastMachine();
    sim::I2cBus bus(machine.clock());
    ScriptedMonitor monitor(data, size);
    bus.attach(0x37, &monitor);
    win32::dxva2::DdcCiLink link(bus);
    MC_VCP_CODE_TYPE type = MC_MOMENTARY;
    DWORD current = 0;
    DWORD maximum = 0;
    link.getVcp(0x10, type, current, maximum);
    std::string capabilities;
    link.readCapabilities(capabilities);
    return 0;
}
