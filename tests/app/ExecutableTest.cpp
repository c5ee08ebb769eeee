// The program itself as a real process on the test's machine: it starts, shows its tray icon,
// writes its log, lets a second start hand over and ends cleanly on SIGTERM, on WM_CLOSE and on
// the partition's exit command.
#include "AppFixture.h"
#include "support/BrandDesk.h"
#include "support/MachineFiles.h"

#include <ProductKey.h>

#include <sim/Text.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr const char* kLogPath = "C:\\ProgramData\\monovue.log";

class ExecutableTest : public test::AppTest {
protected:
    ~ExecutableTest() override
    {
        for (pid_t child : children_) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
    }

    // Starts the program with `argument`; its standard error is read through `output`. The
    // program boots the default machine, or the one in `machineFile`.
    pid_t start(const std::string& argument, int& output, const std::string& machineFile = {})
    {
        std::vector<std::string> environment{"MONOVUE_MACHINE_ROOT=" + machine().root().string(),
                                             "MONOVUE_SHELL_OUTPUT=stderr", std::string("PRINTD=") + kLogPath};
        if (!machineFile.empty())
            environment.push_back("MONOVUE_MACHINE=" + machineFile);
        for (char** variable = environ; *variable; ++variable) {
            const std::string entry(*variable);
            if (entry.rfind("MONOVUE_", 0) != 0 && entry.rfind("PRINTD=", 0) != 0)
                environment.push_back(entry);
        }
        std::vector<char*> envp;
        for (std::string& entry : environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        std::string program = MONOVUE_EXECUTABLE;
        std::vector<std::string> arguments{program};
        if (!argument.empty())
            arguments.push_back(argument);
        std::vector<char*> argv;
        for (std::string& entry : arguments)
            argv.push_back(entry.data());
        argv.push_back(nullptr);

        int pipeEnds[2];
        if (pipe(pipeEnds) != 0)
            return -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
        pid_t child = -1;
        if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            child = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(pipeEnds[1]);
        output = pipeEnds[0];
        if (child > 0)
            children_.push_back(child);
        return child;
    }

    // Starts the program hidden and waits for its tray icon; answers its window, null when it
    // did not get that far. The program's output is read through `output` into `seen`.
    HWND startHidden(int& output, std::string& seen, const std::string& machineFile = {})
    {
        output = -1;
        if (start("startup_folder", output, machineFile) <= 0 ||
            !readUntil(output, "[shell] tray icon 128 added", seen))
            return nullptr;
        return FindWindowW(L"TAVOMonovueClass", nullptr);
    }

    // Reads the child's output until `line` appears (true) or 20 s of wall time pass.
    bool readUntil(int output, const std::string& line, std::string& seen)
    {
        for (int waited = 0; waited < 200 && seen.find(line) == std::string::npos; ++waited) {
            pollfd ready{output, POLLIN, 0};
            if (poll(&ready, 1, 100) <= 0)
                continue;
            char buffer[4096];
            const ssize_t count = read(output, buffer, sizeof(buffer));
            if (count <= 0)
                break;
            seen.append(buffer, static_cast<size_t>(count));
        }
        return seen.find(line) != std::string::npos;
    }

    // The child's exit code once it ends; -1 when it still runs after 20 s of wall time.
    int exitCodeOf(pid_t child)
    {
        int status = 0;
        for (int waited = 0; waited < 400; ++waited) {
            const pid_t ended = waitpid(child, &status, WNOHANG);
            if (ended == child) {
                std::erase(children_, child);
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (ended < 0)
                return -1;
            usleep(50000);
        }
        return -1;
    }

    // The program ended as its Exit ends it: exit code 0, its tray icon removed and its stored
    // "HWND" cleared. Its output is read to the end and closed.
    void expectCleanEnd(pid_t program, int output, std::string& seen)
    {
        EXPECT_EQ(exitCodeOf(program), 0);
        readUntil(output, "[shell] tray icon 128 removed", seen);
        close(output);
        EXPECT_NE(seen.find("[shell] tray icon 128 removed"), std::string::npos) << seen;
        EXPECT_EQ(storedWindow(), 0u);
    }

    // The partition's hidden window once the running program made it; null after 20 s of wall time.
    HWND partitionWindow()
    {
        for (int waited = 0; waited < 400; ++waited) {
            if (HWND window = FindWindowW(L"vmk_DP_PLUGIN_WND_CLASS", L"vmk_DP_Plugin_Main_Window"))
                return window;
            usleep(50000);
        }
        return nullptr;
    }

    std::wstring logText()
    {
        // The whole log: with every plug-in running it outgrows any fixed buffer.
        const std::vector<uint8_t> bytes = test::fileBytes(sim::fromUtf8(kLogPath));
        return sim::fromUtf16le(bytes.data(), bytes.size());
    }

    std::vector<pid_t> children_;
};

TEST_F(ExecutableTest, StartsShowsItsIconHandsOverToASecondStartAndEndsCleanlyOnSigterm)
{
    int output = -1;
    const pid_t first = start("startup_folder", output);
    ASSERT_GT(first, 0);
    std::string seen;
    ASSERT_TRUE(readUntil(output, "[shell] tray icon 128 added: \"TAVO Monovue\"", seen)) << seen;
    EXPECT_NE(logText().find(L" - [InitInstance] command line: startup_folder\n"), std::wstring::npos);
    EXPECT_EQ(logText().find(L"no application icon"), std::wstring::npos);

    // The program brought its resources: its own file's version block and the language
    // libraries beside it, where the machine's modules serve them to any program.
    wchar_t programPath[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameW(nullptr, programPath, MAX_PATH), 0u);
    std::vector<BYTE> version(GetFileVersionInfoSizeW(programPath, nullptr));
    ASSERT_FALSE(version.empty());
    ASSERT_TRUE(GetFileVersionInfoW(programPath, 0, static_cast<DWORD>(version.size()), version.data()));
    wchar_t* productName = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(version.data(), L"\\StringFileInfo\\040904B0\\ProductName",
                               reinterpret_cast<void**>(&productName), &length));
    EXPECT_STREQ(productName, L"TAVO Monovue");
    std::wstring german(programPath);
    german = german.substr(0, german.rfind(L'\\')) + L"\\resource-de.dll";
    HMODULE library = LoadLibraryExW(german.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(library, nullptr);
    wchar_t exitText[32] = {};
    EXPECT_GT(LoadStringW(library, 103, exitText, 32), 0);
    EXPECT_STREQ(exitText, L"Beenden");
    FreeLibrary(library);

    // A second start finds the first one's window, asks it to show itself and ends.
    int secondOutput = -1;
    const pid_t second = start("", secondOutput);
    ASSERT_GT(second, 0);
    EXPECT_EQ(exitCodeOf(second), 0);
    close(secondOutput);
    // The interface shows once application sync runs, whose start waits for the DDC/CI plug-in's
    // enumeration: up to the program's own limit of 30 s.
    for (int i = 0; i < 600 && logText().find(L"ShowTintwellGui\n") == std::wstring::npos; ++i)
        usleep(50000);
    EXPECT_NE(logText().find(L"ShowTintwellGui\n"), std::wstring::npos);

    ASSERT_EQ(kill(first, SIGTERM), 0);
    expectCleanEnd(first, output, seen);
}

TEST_F(ExecutableTest, CloseToItsWindowEndsTheProgramAsExitDoesAndANewStartRuns)
{
    int output = -1;
    std::string seen;
    HWND window = startHidden(output, seen);
    ASSERT_NE(window, nullptr) << seen;
    const pid_t first = children_.back();

    // What taskkill without /f and the restart manager do: WM_CLOSE to the top-level window.
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    expectCleanEnd(first, output, seen);

    std::string seenAgain;
    EXPECT_NE(startHidden(output, seenAgain), nullptr) << seenAgain;
    close(output);
}

TEST_F(ExecutableTest, ThePartitionsExitCommandEndsTheProgramAsExitDoes)
{
    int output = -1;
    std::string seen;
    ASSERT_NE(startHidden(output, seen), nullptr) << seen;
    const pid_t program = children_.back();
    // Any process can post the command to the partition's hidden window.
    const HWND partition = partitionWindow();
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(PostMessageW(partition, WM_COMMAND, 13614, 0));
    expectCleanEnd(program, output, seen);
}

TEST_F(ExecutableTest, ALayoutChosenThroughTheHiddenWindowIsTheDellsAndStored)
{
    int output = -1;
    std::string seen;
    HWND window = startHidden(output, seen);
    ASSERT_NE(window, nullptr) << seen;
    ASSERT_NE(partitionWindow(), nullptr);
    // 13344: layout 1 on monitor 1, as the tray menu's partition part gives it.
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 13344, 0));
    const std::wstring dell = std::wstring(VMK::kProductKey) + L"\\DEL40EE\\J42MC774133I";
    std::wstring layout;
    for (int waited = 0; waited < 400 && layout != L"1"; ++waited) {
        wchar_t text[16] = {};
        DWORD size = sizeof(text);
        if (RegGetValueW(HKEY_CURRENT_USER, dell.c_str(), L"dp_partition", RRF_RT_REG_SZ, nullptr, text, &size) ==
            ERROR_SUCCESS)
            layout = text;
        usleep(50000);
    }
    EXPECT_EQ(layout, L"1");
    close(output);
}

TEST_F(ExecutableTest, TheSupportAddressNamesTheBrandMonitorAndCountsTheDisplays)
{
    const std::string machineFile = (machine().root() / "brand-desk.xml").string();
    {
        std::ofstream file(machineFile);
        file << test::brandDesk();
    }
    int output = -1;
    std::string seen;
    HWND window = startHidden(output, seen, machineFile);
    ASSERT_NE(window, nullptr) << seen;
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 3248, 0));
    EXPECT_TRUE(readUntil(output, "&COUNT=3", seen)) << seen;
    EXPECT_NE(seen.find("&MFG0=KWZ&PNP0=KWZ2701&"), std::string::npos) << seen;
    close(output);
}

TEST_F(ExecutableTest, ItLoadsNoTlsLibraryForItsLoopbackPage)
{
    int output = -1;
    std::string seen;
    ASSERT_NE(startHidden(output, seen), nullptr) << seen;
    std::ifstream maps("/proc/" + std::to_string(children_.back()) + "/maps");
    std::vector<std::string> tls;
    for (std::string line; std::getline(maps, line);) {
        for (const char* library : {"libssl", "libcrypto", "libgnutls", "libnss3"}) {
            if (line.find(library) != std::string::npos)
                tls.push_back(line);
        }
    }
    EXPECT_TRUE(tls.empty()) << tls.front();
    close(output);
}

} // namespace
