#pragma once
// Shared fixture: every test boots a fresh simulated machine whose state lives in a temporary
// folder, removed when the test ends.
#include <gtest/gtest.h>

#include <sim/Machine.h>

#include <filesystem>
#include <string>

namespace test {

// A machine booted for one scope, in a temporary root.
class ScopedMachine {
public:
    explicit ScopedMachine(double clockSpeed = 1.0, std::string description = {});
    ~ScopedMachine();
    ScopedMachine(const ScopedMachine&) = delete;
    ScopedMachine& operator=(const ScopedMachine&) = delete;

    sim::Machine& machine() { return sim::Machine::current(); }
    sim::Clock& clock() { return sim::Machine::current().clock(); }
    const std::filesystem::path& root() const { return root_; }

private:
    std::filesystem::path root_;
};

class MachineTest : public ::testing::Test {
protected:
    // Tests of timing rules run the clock fast; the assertions read machine time.
    static constexpr double kFast = 50.0;

    explicit MachineTest(double clockSpeed = 1.0, std::string description = {})
        : scoped_(clockSpeed, std::move(description))
    {
    }

    sim::Machine& machine() { return scoped_.machine(); }
    sim::Clock& clock() { return scoped_.clock(); }
    // For a process that leaves through exit() (a death test's child), past the fixture's
    // clean-up: the machine's root is removed by an exit handler, after every exit handler
    // registered later.
    void removeRootAtExit();

private:
    ScopedMachine scoped_;
};

} // namespace test
