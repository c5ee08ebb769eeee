#include "support/MachineTest.h"

#include <cstdlib>
#include <stdexcept>

namespace test {

ScopedMachine::ScopedMachine(double clockSpeed, std::string description)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "monovue-test-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary machine root");
    root_ = pattern;
    sim::Machine::Options options;
    options.root = root_;
    options.clockSpeed = clockSpeed;
    options.descriptionText = std::move(description);
    sim::Machine::start(options);
}

ScopedMachine::~ScopedMachine()
{
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void MachineTest::removeRootAtExit()
{
    static std::filesystem::path root;
    root = scoped_.root();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    });
}

} // namespace test
