/*
 * Runs the reader binary through a shell, with the current simulated machine's root in its
 * environment, and turns its printed JSON and exit status into a MenuRead.
 */
#include "MenuReader.h"

#include <sim/Machine.h>
#include <sim/Text.h>

#include <cstdio>
#include <sys/wait.h>

namespace test {

MenuRead readMenu()
{
    const std::string command = "MONOVUE_MACHINE_ROOT='" + sim::Machine::current().root().string() + "' '" +
                                MONOVUE_MENU_READER "'";
    MenuRead read;
    FILE* output = ::popen(command.c_str(), "r");
    if (!output)
        return read;
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, output))
        text += buffer;
    const int status = ::pclose(output);
    // A reader that ends without a normal exit reports -1, which matches neither 0 nor 2.
    read.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    read.block = nlohmann::json::parse(text, nullptr, false);
    return read;
}

std::string utf8(const std::wstring& text)
{
    return sim::toUtf8(text);
}

} // namespace test
