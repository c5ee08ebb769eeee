#pragma once
// Runs monovue-probe as a user does, on a machine of its own described by `description`.
#include <string>
#include <vector>

namespace test {

// The probe's output lines; `exitCode` is pclose's status.
std::vector<std::string> runProbe(const std::string& description, const std::string& arguments, int& exitCode);

} // namespace test
