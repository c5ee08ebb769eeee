// The program itself as a real process on the test's machine: it starts, shows its tray icon,
// writes its log, lets a second start hand over and ends cleanly on SIGTERM, on WM_CLOSE and on
// the partition's exit command.
#include "AppFixture.h"
#include "support/BrandDesk.h"
#include "support/MachineFiles.h"
#include "support/ProgramProcess.h"

#include <ProductKey.h>

#include <sim/Text.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kLogPath = "C:\\ProgramData\\monovue.log";

class ExecutableTest : public test::AppTest {
protected:
    // Starts the program with `argument`; it boots the default machine, or the one in
    // `machineFile`. Killed at the end of the test when it still runs.
    test::ProgramProcess& start(const std::string& argument, const std::string& machineFile = {})
    {
        std::vector<std::string> environment{"MONOVUE_SHELL_OUTPUT=stderr", std::string("PRINTD=") + kLogPath};
        if (!machineFile.empty())
            environment.push_back("MONOVUE_MACHINE=" + machineFile);
        std::vector<std::string> arguments;
        if (!argument.empty())
            arguments.push_back(argument);
        programs_.push_back(
            std::make_unique<test::ProgramProcess>(machine().root(), MONOVUE_EXECUTABLE, arguments, environment));
        return *programs_.back();
    }

    // Starts the program hidden and waits for its tray icon; answers its window, null when it
    // did not get that far.
    HWND startHidden(test::ProgramProcess*& program, const std::string& machineFile = {})
    {
        program = &start("startup_folder", machineFile);
        if (!program->started() || !program->readUntil("[shell] tray icon 128 added"))
            return nullptr;
        return FindWindowW(L"TAVOMonovueClass", nullptr);
    }

    // The program ended as its Exit ends it: exit code 0, its tray icon removed and its stored
    // "HWND" cleared.
    void expectCleanEnd(test::ProgramProcess& program)
    {
        EXPECT_EQ(program.waitForExit(), 0);
        EXPECT_TRUE(program.readUntil("[shell] tray icon 128 removed")) << program.output();
        EXPECT_EQ(storedWindow(), 0u);
    }

    // True once `condition` holds; false when it still does not after the bound on a hang, in
    // the host's time: the program runs in a process of its own, on a clock of its own.
    static bool eventually(const std::function<bool()>& condition)
    {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(test::ProgramProcess::kHangSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            usleep(50000);
        }
        return true;
    }

    // The partition's hidden window once the running program made it; null when it never did.
    HWND partitionWindow()
    {
        HWND window = nullptr;
        eventually([&] {
            window = FindWindowW(L"vmk_DP_PLUGIN_WND_CLASS", L"vmk_DP_Plugin_Main_Window");
            return window != nullptr;
        });
        return window;
    }

    std::wstring logText()
    {
        // The whole log: with every plug-in running it outgrows any fixed buffer.
        const std::vector<uint8_t> bytes = test::fileBytes(sim::fromUtf8(kLogPath));
        return sim::fromUtf16le(bytes.data(), bytes.size());
    }

    std::vector<std::unique_ptr<test::ProgramProcess>> programs_;
};

TEST_F(ExecutableTest, StartsShowsItsIconHandsOverToASecondStartAndEndsCleanlyOnSigterm)
{
    test::ProgramProcess& first = start("startup_folder");
    ASSERT_TRUE(first.started());
    ASSERT_TRUE(first.readUntil("[shell] tray icon 128 added: \"TAVO Monovue\"")) << first.output();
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
    test::ProgramProcess& second = start("");
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.waitForExit(), 0);
    // The running program shows its interface.
    EXPECT_TRUE(eventually([&] { return logText().find(L"ShowTintwellGui\n") != std::wstring::npos; }));

    ASSERT_EQ(kill(first.pid(), SIGTERM), 0);
    expectCleanEnd(first);
}

TEST_F(ExecutableTest, CloseToItsWindowEndsTheProgramAsExitDoesAndANewStartRuns)
{
    test::ProgramProcess* first = nullptr;
    HWND window = startHidden(first);
    ASSERT_NE(window, nullptr) << first->output();

    // What taskkill without /f and the restart manager do: WM_CLOSE to the top-level window.
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    expectCleanEnd(*first);

    test::ProgramProcess* again = nullptr;
    EXPECT_NE(startHidden(again), nullptr) << again->output();
}

TEST_F(ExecutableTest, ThePartitionsExitCommandEndsTheProgramAsExitDoes)
{
    test::ProgramProcess* program = nullptr;
    ASSERT_NE(startHidden(program), nullptr) << program->output();
    // Any process can post the command to the partition's hidden window.
    const HWND partition = partitionWindow();
    ASSERT_NE(partition, nullptr);
    ASSERT_TRUE(PostMessageW(partition, WM_COMMAND, 13614, 0));
    expectCleanEnd(*program);
}

TEST_F(ExecutableTest, ALayoutChosenThroughTheHiddenWindowIsTheDellsAndStored)
{
    test::ProgramProcess* program = nullptr;
    HWND window = startHidden(program);
    ASSERT_NE(window, nullptr) << program->output();
    ASSERT_NE(partitionWindow(), nullptr);
    // 13344: layout 1 on monitor 1, as the tray menu's partition part gives it.
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 13344, 0));
    const std::wstring dell = std::wstring(VMK::kProductKey) + L"\\DEL40EE\\J42MC774133I";
    std::wstring layout;
    eventually([&] {
        wchar_t text[16] = {};
        DWORD size = sizeof(text);
        if (RegGetValueW(HKEY_CURRENT_USER, dell.c_str(), L"dp_partition", RRF_RT_REG_SZ, nullptr, text, &size) ==
            ERROR_SUCCESS)
            layout = text;
        return layout == L"1";
    });
    EXPECT_EQ(layout, L"1");
}

TEST_F(ExecutableTest, TheSupportAddressNamesTheBrandMonitorAndCountsTheDisplays)
{
    const std::string machineFile = (machine().root() / "brand-desk.xml").string();
    {
        std::ofstream file(machineFile);
        file << test::brandDesk();
    }
    test::ProgramProcess* program = nullptr;
    HWND window = startHidden(program, machineFile);
    ASSERT_NE(window, nullptr) << program->output();
    ASSERT_TRUE(PostMessageW(window, WM_COMMAND, 3248, 0));
    EXPECT_TRUE(program->readUntil("&COUNT=3")) << program->output();
    EXPECT_NE(program->output().find("&MFG0=KWZ&PNP0=KWZ2701&"), std::string::npos) << program->output();
}

TEST_F(ExecutableTest, ItLoadsNoTlsLibraryForItsLoopbackPage)
{
    test::ProgramProcess* program = nullptr;
    ASSERT_NE(startHidden(program), nullptr) << program->output();
    std::ifstream maps("/proc/" + std::to_string(program->pid()) + "/maps");
    std::vector<std::string> tls;
    for (std::string line; std::getline(maps, line);) {
        for (const char* library : {"libssl", "libcrypto", "libgnutls", "libnss3"}) {
            if (line.find(library) != std::string::npos)
                tls.push_back(line);
        }
    }
    EXPECT_TRUE(tls.empty()) << tls.front();
}

} // namespace
