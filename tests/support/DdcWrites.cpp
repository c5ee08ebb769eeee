#include "support/DdcWrites.h"

#include <sim/I2cBus.h>
#include <sim/Machine.h>
#include <sim/ddcci/DdcCiMonitors.h>

namespace test {

std::vector<std::pair<int, int>> vcpWritesSent(const std::string& monitorId)
{
    std::vector<std::pair<int, int>> writes;
    auto& monitors = sim::Machine::current().component<sim::DdcCiMonitors>();
    for (const sim::I2cTransaction& transaction : monitors.bus(monitorId).log()) {
        // 0x51, 0x84, 0x03 (Set VCP), code, value high, value low, checksum
        const std::vector<uint8_t>& bytes = transaction.bytes;
        if (transaction.address == 0x37 && transaction.direction == sim::I2cTransaction::Direction::Write &&
            bytes.size() == 7 && bytes[2] == 0x03)
            writes.emplace_back(bytes[3], bytes[4] << 8 | bytes[5]);
    }
    return writes;
}

std::vector<int> vcpValuesSent(const std::string& monitorId, int code)
{
    std::vector<int> values;
    for (const auto& [sentCode, value] : vcpWritesSent(monitorId))
        if (sentCode == code)
            values.push_back(value);
    return values;
}

} // namespace test
