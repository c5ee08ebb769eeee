#pragma once
// Shared set-up of the window tests: a window class whose procedure records every message
// (and may answer some), and a thread that owns a window and pumps its messages.
#include "support/MachineTest.h"
#include "support/MachineThread.h"

#include <windows.h>

#include <sim/Desktop.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace test {

struct Received {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD threadId;
};

// What a window of the recording class saw; the handler may answer a message itself.
class Recorder {
public:
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;

    void setHandler(Handler handler);
    std::vector<Received> messages() const;
    // The messages of one kind, in the order they arrived.
    std::vector<Received> messages(UINT message) const;
    std::optional<LRESULT> handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    mutable std::mutex mutex_;
    std::vector<Received> messages_;
    Handler handler_;
};

class WindowTest : public MachineTest {
public:
    static constexpr const wchar_t* kClass = L"MonovueTestWindow";

protected:
    explicit WindowTest(double clockSpeed = kFast, std::string description = {});

    sim::Desktop& desktop() { return machine().component<sim::Desktop>(); }
    // A window of the recording class on the calling thread.
    HWND createWindow(Recorder& recorder, DWORD style = WS_POPUP, HWND parent = nullptr, const wchar_t* title = L"");
    // Handles what is waiting for the calling thread without blocking.
    void pump();
    // A window of a simulated editor program, as that program makes it; all its windows belong
    // to one process, started with the first.
    HWND simulatedWindow(DWORD style, sim::Rect rect, uint32_t parent = 0, bool visible = true);
    // The same from a fuller description; its process and class are the editor's.
    HWND simulatedWindow(sim::WindowDescription description);
    uint32_t editorProcess();

private:
    uint32_t editor_ = 0;
};

// A thread that creates a window of the recording class and runs a message loop until the
// window's thread gets WM_QUIT.
class WindowThread {
public:
    explicit WindowThread(Recorder& recorder, DWORD style = WS_POPUP);
    ~WindowThread();

    HWND window() const noexcept { return window_; }
    DWORD threadId() const noexcept { return threadId_; }
    void quit();

private:
    // Started by the platform, so that it and the test's thread count for stepped time from here
    // on: a bare host thread counts only from its first call of the machine.
    std::unique_ptr<MachineThread> thread_;
    HWND window_ = nullptr;
    DWORD threadId_ = 0;
};

LRESULT CALLBACK recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace test
