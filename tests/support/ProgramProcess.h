#pragma once
// The program itself (or another of the build's programs) as a real process on a test's
// machine, its standard output and error read through one pipe, killed at the end of the test
// when it still runs.
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

namespace test {

class ProgramProcess {
public:
    // Starts `program` with `arguments` on the machine whose root is `machineRoot`, with
    // `environment` ("NAME=value") added; the MONOVUE_ variables of the test's own environment
    // are left out, so the child boots that machine and opens no browser.
    ProgramProcess(const std::filesystem::path& machineRoot, const std::string& program,
                   const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});
    ~ProgramProcess();
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool started() const { return started_; }
    pid_t pid() const { return child_; }
    // A bound on a hang in the host's time: far beyond what a loaded host takes to start the
    // program, run it to a line of its output or end it.
    static constexpr int kHangSeconds = 90;

    // The exit code once the process ended (128 and the signal when a signal ended it); -1 when
    // it still runs after `wallSeconds` of the host's time.
    int waitForExit(int wallSeconds = kHangSeconds);
    // Reads the output until `text` appears at or after `from` (true), the output ends, or
    // `wallSeconds` of the host's time pass: a bound on a hang, never a measured time.
    bool readUntil(const std::string& text, size_t from = 0, int wallSeconds = kHangSeconds);
    // Everything read so far.
    const std::string& output() const { return output_; }

private:
    pid_t child_ = -1; // -1 once it was waited for
    bool started_ = false;
    int pipe_ = -1;
    std::string output_;
};

} // namespace test
