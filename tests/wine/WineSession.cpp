#include "WineSession.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace wine {
namespace {

constexpr uint16_t kMachineI386 = 0x14C;
constexpr uint16_t kMachineAmd64 = 0x8664;


// The PE machine of a Windows program; 0 when the file is missing or not one.
uint16_t machineOf(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char header[0x40] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header) || header[0] != 'M' || header[1] != 'Z')
        return 0;
    const uint32_t pe = header[0x3C] | (header[0x3D] << 8) | (header[0x3E] << 16) | (uint32_t(header[0x3F]) << 24);
    unsigned char signature[6] = {};
    in.seekg(pe);
    if (!in.read(reinterpret_cast<char*>(signature), sizeof signature) || std::memcmp(signature, "PE\0\0", 4) != 0)
        return 0;
    return static_cast<uint16_t>(signature[4] | (signature[5] << 8));
}

// Wine's loader for programs of that machine: the 64-bit one runs 64-bit programs only.
std::string loaderFor(uint16_t machine)
{
    return machine == kMachineAmd64 ? "/usr/lib/wine/wine64" : "/usr/lib/wine/wine";
}

std::string loader()
{
    return loaderFor(machineOf(WineSession::buildFolder() + "/app/Monovue.exe"));
}

pid_t spawn(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& output)
{
    std::vector<char*> argv;
    std::vector<std::string> args = arguments;
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = environment;
    std::vector<char*> envp;
    for (std::string& entry : env)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t child = -1;
    if (posix_spawn(&child, args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
        child = -1;
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

std::optional<int> waitFor(pid_t child, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (done < 0 || std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

// Takes the prefix's lock on `lockFile`; empty once held, otherwise why not. Three whole runs of
// the suite in one build folder take turns at it: on two cores shared by all three, one Wine
// test took up to 300 s, so the last of the three may wait for two others' tests. A session that
// hangs holding the lock is ended by its own CTest limit, which frees the lock; this bound only
// makes a hold beyond any of that fail with a reason of its own. The tests' CTest limit
// (tests/wine/CMakeLists.txt) leaves room for this wait and the test's own work after it.
std::string lockPrefix(int lockFile)
{
    constexpr auto kPatience = std::chrono::minutes(15);
    if (lockFile < 0)
        return "cannot open the prefix's lock file " MONOVUE_WINE_PREFIX ".lock";
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return "cannot lock the prefix " MONOVUE_WINE_PREFIX ": " + std::string(std::strerror(errno));
        if (std::chrono::steady_clock::now() > deadline)
            return "the prefix " MONOVUE_WINE_PREFIX " stayed locked for 15 minutes by another session of this build "
                   "folder's Wine tests (a run of the suite beside this one, or one hung holding " MONOVUE_WINE_PREFIX
                   ".lock)";
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return {};
}

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

std::string WineSession::buildFolder()
{
    const char* chosen = std::getenv("MONOVUE_WINE_BUILD");
    return chosen && *chosen ? chosen : MONOVUE_WINE_BUILD;
}

std::string WineSession::unavailableReason()
{
    const std::string program = buildFolder() + "/app/Monovue.exe";
    const uint16_t machine = machineOf(program);
    if (machine != kMachineI386 && machine != kMachineAmd64)
        return "no Windows build at " + program + " (tools/build-windows.sh x86_64 makes it)";
    if (access("/usr/bin/Xvfb", X_OK) != 0)
        return "Xvfb is not installed (apt-get install xvfb)";
    const std::string wine = loaderFor(machine);
    if (access(wine.c_str(), X_OK) != 0)
        return "Wine is not installed (" + wine + " is missing; .ci/run installs it)";
    const pid_t probe = spawn({wine, "--version"}, {"PATH=/usr/bin:/bin"}, "/dev/null");
    const auto code = probe > 0 ? waitFor(probe, 30) : std::nullopt;
    if (code != 0)
        return wine + " does not run on this machine (a 32-bit Wine needs a kernel that runs 32-bit programs)";
    return {};
}

WineSession::WineSession()
{
    char pattern[] = "/tmp/monovue-wine-XXXXXX";
    if (!mkdtemp(pattern)) {
        error_ = "no temporary folder";
        return;
    }
    folder_ = pattern;
    // The prefix is the build folder's: a whole run of the suite beside another in the same
    // folder waits here for the other's Wine test to end, as the tests of one run wait for
    // each other (their resource lock), instead of ending the other's Windows processes.
    prefixLock_ = open(MONOVUE_WINE_PREFIX ".lock", O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    error_ = lockPrefix(prefixLock_);
    if (!error_.empty()) {
        if (prefixLock_ >= 0)
            close(prefixLock_);
        prefixLock_ = -1;
        return;
    }
    if (startDisplay())
        preparePrefix();
}

WineSession::~WineSession()
{
    // Ends every Windows process of the prefix, then what is left of ours. (Without the prefix's
    // lock, they are another session's.)
    if (prefixLock_ >= 0)
        server("-k");
    for (pid_t process : processes_) {
        if (!waitFor(process, 5)) {
            kill(process, SIGKILL);
            waitpid(process, nullptr, 0);
        }
    }
    if (xServer_ > 0) {
        kill(xServer_, SIGTERM);
        waitpid(xServer_, nullptr, 0);
    }
    if (!folder_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    if (prefixLock_ >= 0)
        close(prefixLock_);
}

bool WineSession::startDisplay()
{
    // Xvfb picks a free display itself and names it on the file it is given.
    const std::string numberFile = folder_ + "/display";
    const int fd = open(numberFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
        error_ = "cannot create " + numberFile;
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fd, 3);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, (folder_ + "/xvfb.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::vector<std::string> args{"/usr/bin/Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-screen", "0", "1920x1080x24"};
    std::vector<char*> argv;
    for (std::string& argument : args)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawn(&xServer_, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        xServer_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(fd);
    // A minute: a bound on an X server that never starts, which a loaded host stretched past 10 s.
    for (int i = 0; i < 1200 && xServer_ > 0; ++i) {
        const std::string number = readText(numberFile);
        if (!number.empty() && number.back() == '\n') {
            display_ = ":" + number.substr(0, number.size() - 1);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    error_ = "Xvfb did not start: " + readText(folder_ + "/xvfb.log");
    return false;
}

bool WineSession::preparePrefix()
{
    // Creating a prefix takes Wine half a minute; the Wine tests of one build share it.
    if (access(MONOVUE_WINE_PREFIX "/system.reg", R_OK) != 0) {
        std::string output;
        run("wineboot", {"--init"}, 240, &output);
        // The server writes the prefix's registry files when it ends.
        server("-w");
        if (access(MONOVUE_WINE_PREFIX "/system.reg", R_OK) != 0) {
            error_ = "wineboot could not make the prefix " MONOVUE_WINE_PREFIX ": " + output;
            return false;
        }
    }
    // What a previous test left of the program's settings, and of a desktop of its own (one run
    // of Wine's reg for both).
    const std::string cleanUp = folder_ + "/clean-up.reg";
    std::ofstream(cleanUp) << "REGEDIT4\r\n\r\n[-HKEY_CURRENT_USER\\Software\\Vellmark]\r\n\r\n"
                              "[HKEY_CURRENT_USER\\Software\\Wine\\Explorer]\r\n\"Desktop\"=-\r\n";
    run("reg", {"import", windowsPath(cleanUp)}, 60);
    return installBrowserRecorder();
}

// The program opens its page in the Chromium-family browser that App Paths names: here the
// desktop peer, which writes the switches it was given where MONOVUE_BROWSER_RECORD says, so that
// nothing opens on the host and the test learns what the browser was handed.
bool WineSession::installBrowserRecorder()
{
    if (run("reg", {"add", "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\chrome.exe", "/ve", "/d",
                    windowsPath(buildFolder() + "/tests/helpers/desktop_peer.exe"), "/f"},
            60) != 0) {
        error_ = "the browser recorder could not be registered";
        return false;
    }
    return true;
}

std::string WineSession::browserArguments() const
{
    std::ifstream in(folder_ + "/browser-arguments.txt");
    std::string line;
    std::getline(in, line);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
        line.pop_back();
    return line;
}

void WineSession::forgetBrowserArguments()
{
    std::remove((folder_ + "/browser-arguments.txt").c_str());
}

std::string WineSession::handOffFile() const
{
    const std::string arguments = browserArguments();
    const std::string prefix = "--app=file:///";
    if (arguments.rfind(prefix, 0) != 0 || arguments.size() < prefix.size() + 3)
        return {};
    // "C:/users/..." with %XX escapes: the prefix's drive_c.
    std::string path = std::string(MONOVUE_WINE_PREFIX) + "/drive_c";
    const std::string rest = arguments.substr(prefix.size() + 2);
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%' && i + 2 < rest.size()) {
            path += static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

std::string WineSession::handedAddress() const
{
    const std::string file = handOffFile();
    if (file.empty())
        return {};
    const std::string page = readText(file);
    const size_t start = page.find("url=");
    if (start == std::string::npos)
        return {};
    return page.substr(start + 4, page.find('"', start) - start - 4);
}

bool WineSession::anyCommandLineHolds(const std::string& text)
{
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string commandLine = readText(entry.path().string() + "/cmdline");
        std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
        if (commandLine.find(text) != std::string::npos)
            return true;
    }
    return false;
}

bool WineSession::useVirtualDesktop(const std::string& size)
{
    if (run("reg", {"add", "HKCU\\Software\\Wine\\Explorer\\Desktops", "/v", "Default", "/d", size, "/f"}, 60) != 0 ||
        run("reg", {"add", "HKCU\\Software\\Wine\\Explorer", "/v", "Desktop", "/d", "Default", "/f"}, 60) != 0)
        return false;
    // The desktop was made with the first program, reg's own: it is made again, as asked, with
    // the next one.
    server("-k");
    server("-w");
    return true;
}

std::vector<std::string> WineSession::environment() const
{
    std::vector<std::string> environment;
    for (char** variable = environ; *variable; ++variable) {
        const std::string entry(*variable);
        if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("WINE", 0) != 0 && entry.rfind("PRINTD=", 0) != 0)
            environment.push_back(entry);
    }
    environment.push_back("DISPLAY=" + display_);
    environment.push_back("WINEPREFIX=" MONOVUE_WINE_PREFIX);
    environment.push_back("WINELOADER=" + loader());
    environment.push_back("WINEDEBUG=-all");
    // No offer to install Wine's .NET and browser engine: the program uses neither here.
    environment.push_back("WINEDLLOVERRIDES=mscoree,mshtml=");
    environment.push_back("PRINTD=" + windowsPath(folder_ + "/monovue.log"));
    environment.push_back("MONOVUE_BROWSER_RECORD=" + windowsPath(folder_ + "/browser-arguments.txt"));
    return environment;
}

void WineSession::server(const std::string& option)
{
    const pid_t server = spawn({"/usr/lib/wine/wineserver", option}, environment(), "/dev/null");
    if (server > 0)
        waitFor(server, 60);
}

pid_t WineSession::start(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& output)
{
    const bool inBuild = program.find('/') != std::string::npos && program.front() != '/';
    std::vector<std::string> command{loader(), inBuild ? buildFolder() + "/" + program : program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const pid_t child = spawn(command, environment(), output);
    if (child > 0)
        processes_.push_back(child);
    return child;
}

std::optional<int> WineSession::run(const std::string& program, const std::vector<std::string>& arguments,
                                    int seconds, std::string* output)
{
    const std::string file = folder_ + "/run.out";
    const pid_t child = start(program, arguments, file);
    if (child <= 0)
        return std::nullopt;
    const auto code = wait(child, seconds);
    if (output)
        *output = readText(file);
    return code;
}

std::optional<int> WineSession::wait(pid_t process, int seconds)
{
    const auto code = waitFor(process, seconds);
    if (code)
        std::erase(processes_, process);
    return code;
}

std::optional<unsigned long> WineSession::userDword(const std::string& key, const std::string& value)
{
    std::string output;
    if (run("reg", {"query", "HKCU\\" + key, "/v", value}, 60, &output) != 0)
        return std::nullopt;
    // "    HWND    REG_DWORD    0x10064"
    const size_t type = output.find("REG_DWORD");
    if (type == std::string::npos)
        return std::nullopt;
    return std::strtoul(output.c_str() + type + 9, nullptr, 16);
}

std::string WineSession::windowsPath(const std::string& hostPath)
{
    std::string path = "Z:" + hostPath;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

} // namespace wine
