#pragma once
// The Windows build on a real Win32 (Wine) for one test: an X server of its own (Xvfb), a Wine
// prefix shared by the Wine tests of a build folder (one session at a time uses it), and the
// programs of the Windows build started as Windows processes. The session ends every Windows
// process and the X server when it ends.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace wine {

class WineSession {
public:
    // Why Wine cannot run the Windows build here; empty when it can.
    static std::string unavailableReason();

    WineSession();
    ~WineSession();
    WineSession(const WineSession&) = delete;
    WineSession& operator=(const WineSession&) = delete;

    // Empty when the session is ready; otherwise what failed.
    const std::string& error() const noexcept { return error_; }

    // Starts `program` (a path relative to the Windows build folder, or an absolute host path)
    // with `arguments`; its standard output and error go to `output` (a host file). -1 when it
    // could not start.
    pid_t start(const std::string& program, const std::vector<std::string>& arguments, const std::string& output = "/dev/null");
    // Runs `program` to its end within `seconds`; its exit code, nullopt when it did not end.
    std::optional<int> run(const std::string& program, const std::vector<std::string>& arguments, int seconds,
                           std::string* output = nullptr);
    // Waits up to `seconds` for a started process; its exit code, nullopt when it still runs.
    std::optional<int> wait(pid_t process, int seconds);

    // A DWORD value of the user hive (through Wine's own reg.exe); nullopt when absent.
    std::optional<unsigned long> userDword(const std::string& key, const std::string& value);
    // What the program gave the browser it opened last ("--app=file:///C:/..."); empty before,
    // and again after forgetBrowserArguments.
    std::string browserArguments() const;
    void forgetBrowserArguments();
    // The host path of the hand-off file the browser was given last; empty when none.
    std::string handOffFile() const;
    // The page address that file sends the browser on to; empty when there is none.
    std::string handedAddress() const;
    // Whether any process of the host carries `text` on its command line.
    static bool anyCommandLineHolds(const std::string& text);
    // The Windows processes of this session's programs run in a Wine desktop of their own, of
    // this size (display modes can change there, as on Xvfb's screen they cannot).
    bool useVirtualDesktop(const std::string& size);
    // The Windows path (Z:\...) of a host path.
    static std::string windowsPath(const std::string& hostPath);
    // The Windows build folder the session runs.
    static std::string buildFolder();
    // The session's own folder on the host, removed when it ends.
    const std::string& folder() const noexcept { return folder_; }

private:
    bool startDisplay();
    bool preparePrefix();
    bool installBrowserRecorder();
    std::vector<std::string> environment() const;
    // Runs Wine's server with `option` ("-k" ends every process of the prefix, "-w" waits
    // until the server has ended).
    void server(const std::string& option);

    std::string error_;
    std::string folder_;
    std::string display_;
    pid_t xServer_ = -1;
    int prefixLock_ = -1; // held (flock) while the session lasts
    std::vector<pid_t> processes_;
};

} // namespace wine
