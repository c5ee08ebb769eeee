#pragma once
// What a simulated monitor of the current machine was sent over DDC/CI, read from its bus's
// record.
#include <string>
#include <utility>
#include <vector>

namespace test {

// Code and value of every Set VCP request sent to the monitor, oldest first.
std::vector<std::pair<int, int>> vcpWritesSent(const std::string& monitorId);
// The values of every Set VCP request for `code` sent to the monitor, oldest first.
std::vector<int> vcpValuesSent(const std::string& monitorId, int code);

} // namespace test
