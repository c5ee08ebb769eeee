/*
 * Prints shell events as UTF-8 lines prefixed "[shell] " to standard error.
 */
#include "ShellEcho.h"

#include "sim/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sim {

bool shellEchoEnabled()
{
    const char* value = std::getenv("MONOVUE_SHELL_OUTPUT");
    // The variable must be exactly "stderr"; unset or any other text disables it.
    return value && std::strcmp(value, "stderr") == 0;
}

void shellEcho(const std::wstring& line)
{
    const std::string utf8 = "[shell] " + toUtf8(line) + "\n";
    std::fwrite(utf8.data(), 1, utf8.size(), stderr);
}

} // namespace sim
