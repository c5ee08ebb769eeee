#include "PageAnnouncement.h"

#include <DialogPageOpening.h>
#include <HandOffPage.h>

#include <server/RequestCheck.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

extern char** environ;

namespace browser {
namespace {

// The program's folder of opening files, made on first use and removed at its end.
class OpeningFolder {
public:
    ~OpeningFolder()
    {
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }

    std::optional<std::string> nextFile()
    {
        std::lock_guard lock(m_mutex);
        if (m_path.empty()) {
            const char* runtime = std::getenv("XDG_RUNTIME_DIR");
            std::error_code error;
            std::filesystem::path base = runtime && *runtime && std::filesystem::is_directory(runtime, error)
                                             ? std::filesystem::path(runtime)
                                             : std::filesystem::temp_directory_path(error);
            std::string pattern = (base / "monovue-page-XXXXXX").string();
            // mkdtemp makes the folder with mode 0700.
            if (!mkdtemp(pattern.data()))
                return std::nullopt;
            m_path = pattern;
        }
        return m_path + "/open-" + std::to_string(++m_count) + ".html";
    }

private:
    std::mutex m_mutex;
    std::string m_path;
    unsigned m_count = 0;
};

OpeningFolder g_openingFolder;

std::vector<std::string> browserCommand()
{
    const char* named = std::getenv("MONOVUE_BROWSER");
    std::vector<std::string> words;
    std::istringstream text(named ? named : "");
    for (std::string word; text >> word;)
        words.push_back(word);
    return words;
}

// The browser's own messages would bury the program's in the terminal.
bool openInBrowser(std::vector<std::string> command, const std::string& target)
{
    command.push_back(target);
    std::vector<char*> arguments;
    for (std::string& word : command)
        arguments.push_back(word.data());
    arguments.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t browser = 0;
    const int error = posix_spawnp(&browser, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        std::fprintf(stderr, "Monovue: MONOVUE_BROWSER (%s) could not be started: %s\n", arguments[0],
                     std::strerror(error));
        return false;
    }
    // Collected when it ends, so that no finished browser lingers as a zombie.
    std::thread([browser] { waitpid(browser, nullptr, 0); }).detach();
    return true;
}

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

std::string fileAddress(const std::wstring& handOff)
{
    return "file://" + narrow(handOff);
}

// The hand-off files are paths of the host's, of plain characters (the runtime folder's).
class AnnouncedOpening : public PageOpening {
public:
    std::optional<std::wstring> writeHandOff(const std::string& address) override
    {
        const std::optional<std::string> file = writeOpeningFile(address);
        if (!file) {
            std::fprintf(stderr, "Monovue: the page's opening file could not be written\n");
            return std::nullopt;
        }
        return std::wstring(file->begin(), file->end());
    }
    Opened open(const std::wstring& handOff) override
    {
        const std::string target = fileAddress(handOff);
        std::printf("Monovue's page: %s\n", target.c_str());
        std::fflush(stdout);
        std::vector<std::string> command = browserCommand();
        if (command.empty())
            return Opened::leftToPerson;
        return openInBrowser(std::move(command), target) ? Opened::browserStarted : Opened::failed;
    }
    // The program's message boxes show on its simulated desktop, which nobody sees: the person
    // is told on the output that named the page, and the page keeps waiting for them.
    bool tellPageLate(const std::wstring& handOff) override
    {
        std::printf("Monovue's page has not come to your web browser yet; Monovue waits for it. To show it, open "
                    "this file in your web browser: %s\n",
                    fileAddress(handOff).c_str());
        std::fflush(stdout);
        return true;
    }
    void remove(const std::wstring& handOff) override { ::unlink(narrow(handOff).c_str()); }
};

} // namespace

std::optional<std::string> writeOpeningFile(const std::string& address)
{
    if (!isPlainPageAddress(address))
        return std::nullopt;
    const std::optional<std::string> path = g_openingFolder.nextFile();
    if (!path)
        return std::nullopt;
    const int file = ::open(path->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (file < 0)
        return std::nullopt;
    const std::string page = HandOffPage(address);
    const bool written = ::write(file, page.data(), page.size()) == static_cast<ssize_t>(page.size());
    ::close(file);
    if (!written) {
        ::unlink(path->c_str());
        return std::nullopt;
    }
    return path;
}

void announcePage(const std::string& address)
{
    AnnouncedOpening opening;
    if (const std::optional<std::wstring> file = opening.writeHandOff(address))
        opening.open(*file);
}

PageOpening& DialogPageOpening()
{
    static AnnouncedOpening opening;
    return opening;
}

} // namespace browser
