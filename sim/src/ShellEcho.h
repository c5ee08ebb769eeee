#pragma once
// Internal to the sim: what the shell parts of the machine (notification area, menus, message
// boxes, launches) show the user is printed to the run's standard error when
// MONOVUE_SHELL_OUTPUT=stderr, so that a person running the program sees it happen.
#include <string>

namespace sim {

bool shellEchoEnabled();
void shellEcho(const std::wstring& line);

} // namespace sim
