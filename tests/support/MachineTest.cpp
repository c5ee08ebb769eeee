#include "support/MachineTest.h"

#include "support/ScratchFolder.h"

#include <cstdlib>

namespace test {

ScopedMachine::ScopedMachine(double clockSpeed, std::string description)
{
    root_ = makeScratchFolder("monovue-test");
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
