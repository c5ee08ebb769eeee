#pragma once
// Runs monovue-menu-reader, the shell extension's stand-in, as a process of its own on the
// test's machine, and hands back what it printed.
#include <nlohmann/json.hpp>

#include <string>

namespace test {

struct MenuRead {
    int exitCode = -1;          // 0 a valid block, 2 none; see the reader's own list
    nlohmann::json block;       // its JSON, or null when it printed none
};

MenuRead readMenu();

// The UTF-16 text the reader escapes, as the JSON library decodes it (UTF-8).
std::string utf8(const std::wstring& text);

} // namespace test
