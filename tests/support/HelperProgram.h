#pragma once
// Starting one of the helper programs (tests/helpers) as a process of its own on a test's
// simulated machine, as a second program of the user's would run beside the product.
#include <filesystem>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/types.h>

namespace test {

// Starts `program` with `arguments` on the machine whose root is `machineRoot`; the child's
// process id, or -1 when it could not be started. The caller waits for it.
pid_t startHelperProgram(const std::filesystem::path& machineRoot, const std::string& program,
                         const std::vector<std::string>& arguments);

// The same with `environment` ("NAME=value") added, the test's own variables that start with
// `leftOut` not handed on, and the file actions `actions` (may be null) applied in the child.
pid_t spawnOnMachine(const std::filesystem::path& machineRoot, const std::string& program,
                     const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
                     const std::string& leftOut, const posix_spawn_file_actions_t* actions);

} // namespace test
