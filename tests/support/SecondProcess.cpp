#include "support/SecondProcess.h"

#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace test {
namespace {

constexpr const char* kRoleVariable = "MONOVUE_TEST_ROLE";
constexpr const char* kArgumentsVariable = "MONOVUE_TEST_ROLE_ARGUMENTS";
constexpr const char* kReportVariable = "MONOVUE_TEST_ROLE_REPORT";
constexpr const char* kRootVariable = "MONOVUE_MACHINE_ROOT";

std::string variable(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

} // namespace

std::string SecondProcess::role()
{
    return variable(kRoleVariable);
}

std::vector<std::string> SecondProcess::arguments()
{
    std::vector<std::string> result;
    std::istringstream lines(variable(kArgumentsVariable));
    for (std::string line; std::getline(lines, line);)
        result.push_back(line);
    return result;
}

sim::Machine& SecondProcess::joinMachine(bool ownMachine, const std::string& description)
{
    sim::Machine::Options options;
    options.descriptionText = description;
    if (ownMachine) {
        options.root = makeScratchFolder("monovue-other");
        static std::filesystem::path ownRoot;
        ownRoot = options.root;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(ownRoot, ignored);
        });
    } else {
        options.root = variable(kRootVariable);
    }
    return sim::Machine::start(options);
}

void SecondProcess::report(const std::string& line)
{
    std::ofstream(variable(kReportVariable), std::ios::app) << line << '\n';
}

SecondProcess::Outcome SecondProcess::run(const std::string& role, const std::vector<std::string>& arguments)
{
    const ::testing::TestInfo* current = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string filter = std::string("--gtest_filter=") + current->test_suite_name() + "." + current->name();

    std::string reportPath = (scratchFolder() / "monovue-report-XXXXXX").string();
    const int reportFile = mkstemp(reportPath.data());
    if (reportFile < 0)
        throw std::runtime_error("cannot create a report file");
    close(reportFile);

    std::string joined;
    for (const std::string& argument : arguments)
        joined += argument + "\n";
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (text.rfind(std::string(kRoleVariable) + "=", 0) != 0 && text.rfind(std::string(kRootVariable) + "=", 0) != 0)
            environment.push_back(text);
    }
    environment.push_back(std::string(kRoleVariable) + "=" + role);
    environment.push_back(std::string(kArgumentsVariable) + "=" + joined);
    environment.push_back(std::string(kReportVariable) + "=" + reportPath);
    environment.push_back(std::string(kRootVariable) + "=" + sim::Machine::current().root().string());
    std::vector<char*> environmentPointers;
    for (std::string& text : environment)
        environmentPointers.push_back(text.data());
    environmentPointers.push_back(nullptr);

    std::string program = "/proc/self/exe";
    std::string filterArgument = filter;
    char* argv[] = {program.data(), filterArgument.data(), nullptr};
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environmentPointers.data()) != 0)
        throw std::runtime_error("cannot start the second process");

    Outcome outcome;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(reportPath);
    outcome.report.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::filesystem::remove(reportPath);
    return outcome;
}

void SecondProcess::endKilled()
{
    if (!::testing::Test::HasFailure())
        report("kept");
    raise(SIGKILL);
    std::abort(); // the signal cannot be caught; never reached
}

::testing::AssertionResult SecondProcess::runKilled(const std::string& role, const std::vector<std::string>& arguments)
{
    const Outcome outcome = run(role, arguments);
    if (outcome.report != "kept\n")
        return ::testing::AssertionFailure() << "the second process's role failed (reported \"" << outcome.report
                                             << "\")";
    if (outcome.exitCode != -1)
        return ::testing::AssertionFailure() << "the second process ended by an exit (" << outcome.exitCode
                                             << "), not by its signal";
    return ::testing::AssertionSuccess();
}

} // namespace test
