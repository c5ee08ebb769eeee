#pragma once
// The threads of this test process, by their kernel ids, for tests that check which threads a
// server starts and ends.
#include <filesystem>
#include <set>
#include <string>

namespace test {

inline std::set<std::string> threadIds()
{
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

} // namespace test
