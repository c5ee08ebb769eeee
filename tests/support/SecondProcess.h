#pragma once
// A second real process on the same simulated machine, for tests of what processes share.
// It is this test executable again, running the same test: the test body asks role() first and,
// in the second process, plays that role instead of the test's own part (its assertions decide
// the second process's exit code) and reports what it saw.
#include <gtest/gtest.h>

#include <sim/Machine.h>

#include <filesystem>
#include <string>
#include <vector>

namespace test {

class SecondProcess {
public:
    struct Outcome {
        int exitCode = -1;
        std::string report; // what the second process reported
    };

    // The role this process plays, or empty in the test's own (first) process.
    static std::string role();
    // In the second process: the arguments the first one gave.
    static std::vector<std::string> arguments();
    // In the second process: boots the first process's machine (its root), or a machine of its
    // own in a fresh root (removed at exit) when `ownMachine` is true; from `description` (the
    // first process's own, when it booted one) or else the default machine.
    static sim::Machine& joinMachine(bool ownMachine = false, const std::string& description = {});
    // In the second process: adds a line to the report the first process reads.
    static void report(const std::string& line);

    // In the first process: runs the current test in a second process with a role and
    // arguments, on the current machine; waits for it (at most 60 s) and gives its exit code
    // (0 when the role's assertions held) and what it reported.
    static Outcome run(const std::string& role, const std::vector<std::string>& arguments = {});

    // In the second process: ends it as a crash or a forced log-off does, by SIGKILL (no exit
    // handler, no destructor), after reporting "kept" when the role's assertions held so far.
    [[noreturn]] static void endKilled();
    // In the first process: run(), for a role that ends by endKilled(); success when it reported
    // that its assertions held and then ended by the signal, not by an exit.
    static ::testing::AssertionResult runKilled(const std::string& role,
                                                const std::vector<std::string>& arguments = {});
};

} // namespace test
